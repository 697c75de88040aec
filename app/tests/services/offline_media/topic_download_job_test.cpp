#include "core/services/offline_media/topic_download_job.h"

#include "core/services/offline_media/lesson_download_job.h"
#include "core/services/offline_media/media_resolver.h"
#include "support/answers.h"
#include "support/commit_hold.h"
#include "support/full_device.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace ovk::test {
namespace {

// The error model's general text: what a refused or broken file shows.
const QString kGeneral = QStringLiteral("Something went wrong, please try again later.");
const QString kFullDevice = QStringLiteral(
    "There is not enough space on this device to save the file. Free some space and try again.");

class TopicDownloadJobTest : public DownloadJobTest {
 protected:
  std::shared_ptr<TopicDownloadJob> start(const QString& profile, const QString& topicId) {
    return TopicDownloadJob::getOrCreate(profile, topic(topicId));
  }
  static bool settled(const TopicDownloadJob& job) {
    return job.done || job.error || job.alreadyCached || job.diskLow;
  }
};

TEST_F(TopicDownloadJobTest, DownloadsEveryFileAndMarksTheProfile) {
  serveFiles();
  nlohmann::json noUrl = medium("u", 10), noId = medium("i", 10);
  noUrl.erase("signed_url");
  noId["id"] = "";
  scriptLessons("5", {medium("a", 3000), noUrl, medium("b", 70000), noId, medium("c", 10, false)});
  const QString profile = QStringLiteral("p1");
  auto job = start(profile, QStringLiteral("5"));
  EXPECT_EQ(job, start(profile, QStringLiteral("5")));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done);
  EXPECT_FALSE(job->error);
  EXPECT_EQ(job->medias.size(), 3u);  // the media without an address or an id are skipped
  EXPECT_EQ(job->totalBytes, 73000);
  EXPECT_EQ(job->doneBytes, 73010);
  EXPECT_EQ(contents(mediaPath(profile, "b")), QByteArray::fromStdString(files["b"]));
  EXPECT_EQ(mediaNames(profile).size(), 3);
  EXPECT_TRUE(cache->hasContent(profile));
  EXPECT_EQ((*cache->readManifest(profile))["status"], "complete");
  for (const auto& r : server.requests())
    if (r.path.rfind("/dl/", 0) == 0) {
      EXPECT_FALSE(r.header("Authorization"));
    }
}

// The profile is marked once its first file lands, not only when the job
// ends: a crash during a later file still finds the cached content.
TEST_F(TopicDownloadJobTest, TheFirstFileMarksTheProfileBeforeTheJobEnds) {
  serveFiles();
  scriptLessons("21", {medium("a", 3000), medium("b", 200000), medium("c", 3000)});
  dev::Reply held = dev::Reply::text(200, files["b"], "video/mp4");
  held.fault = dev::Reply::Fault::StallBody;
  held.faultAfter = 50000;
  server.script("GET", "/dl/b", held, 1);
  const QString profile = QStringLiteral("p-mark");
  auto job = start(profile, QStringLiteral("21"));
  ASSERT_TRUE(spinUntil([&] { return job->index == 1 && job->currentBytes >= 50000; }));
  EXPECT_TRUE(cache->hasContent(profile));
  EXPECT_EQ((*cache->readManifest(profile))["status"], "partial");
  server.releaseStalls();
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done);
  EXPECT_EQ((*cache->readManifest(profile))["status"], "complete");
  EXPECT_EQ((*cache->readManifest(profile))["done"]["media"], 3);
}

TEST_F(TopicDownloadJobTest, AFailedFileKeepsNothingAndNeverShowsTheAddress) {
  struct Case {
    const char* name;
    dev::Reply reply;
    QString error;
    bool fullDevice = false;
  };
  const std::string bytes = body(200000);
  auto faulty = [&](dev::Reply::Fault fault) {
    dev::Reply r = dev::Reply::text(200, bytes, "video/mp4");
    r.fault = fault;
    r.faultAfter = 50000;
    return r;
  };
  const Case cases[] = {
      {"cut", faulty(dev::Reply::Fault::CutBody),
       QStringLiteral("The download was interrupted. Check your connection and try again.")},
      {"not found", dev::Reply::text(404, "gone"), kGeneral},
      {"expired signature", dev::Reply::text(403, "expired"), kGeneral},
      {"unasked 206", dev::Reply::text(206, bytes, "video/mp4"), kGeneral},
      {"other 2xx", dev::Reply::text(203, bytes, "video/mp4"), kGeneral},
      {"stall", faulty(dev::Reply::Fault::StallBody), QStringLiteral("Server took too long to respond.")},
      // With room enough on the volume as it reads: no low-disk state, the cause in words.
      {"full device", dev::Reply::text(200, bytes, "video/mp4"), kFullDevice, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string topicId = "f" + std::to_string(n++);
    const QString profile = QString::fromStdString("p-" + topicId);
    const std::string id = "m" + topicId;
    // Only the stalled file is to be given up on, and soon.
    offline::MediumFetch::idleTimeout =
        c.reply.fault == dev::Reply::Fault::StallBody ? std::chrono::milliseconds(400) : kGiveUp;
    nlohmann::json m = medium(id, bytes.size());
    server.script("GET", "/dl/" + id, c.reply);
    scriptLessons(topicId, {m});
    if (c.fullDevice) {
      ASSERT_TRUE(fullDeviceUnder(mediaPath(profile, id)));
    }
    auto job = start(profile, QString::fromStdString(topicId));
    ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
    EXPECT_EQ(job->error, c.error);
    EXPECT_FALSE(job->done);
    EXPECT_FALSE(job->diskLow);
    EXPECT_TRUE(mediaNames(profile).isEmpty());
    EXPECT_FALSE(cache->hasContent(profile));
    const MediaSource source =
        MediaResolver(cache).resolve(QString::fromStdString(id), profile, QString::fromStdString(url(id)));
    EXPECT_FALSE(source.isLocal());
    EXPECT_FALSE(job->error->contains(QLatin1String("HTTP")));
    EXPECT_FALSE(job->error->contains(QLatin1String("sig=")));
    EXPECT_FALSE(job->error->contains(QLatin1String("127.0.0.1")));
  }
  server.releaseStalls();
}

// An id too long to name a file gives the medium no place in the cache: the
// job says so and never ends "done" with nothing saved. Once the server's
// list is mended, a resume reads it again and downloads.
TEST_F(TopicDownloadJobTest, AMediumThatCannotBeStoredFailsTheJob) {
  serveFiles();
  scriptLessons("40", {medium(std::string(600, 'x'), 100)});
  const QString profile = QStringLiteral("p-long");
  auto job = start(profile, QStringLiteral("40"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_FALSE(job->done);
  EXPECT_EQ(job->error, QStringLiteral("This file cannot be saved because of its name."));
  EXPECT_EQ(gets("/dl/"), 0);
  EXPECT_FALSE(cache->hasContent(profile));

  scriptLessons("40", {medium("mended", 100)});
  job->pause();
  job->resume();
  ASSERT_TRUE(spinUntil([&] { return settled(*job) && !job->preparing; }));
  EXPECT_TRUE(job->done) << job->error.value_or(QString()).toStdString();
  EXPECT_EQ(gets("/api/curriculum/topics/40/lessons"), 2);
  EXPECT_EQ(contents(mediaPath(profile, "mended")), QByteArray::fromStdString(files["mended"]));
}

// A device that fills under a file: the cause in words, and the low-disk
// state asking for what the rest needs (here the file's announced length, as
// the server gave no sizes); its bytes are gone, so none count. "Try Again"
// then starts the file afresh. For the topic job and the lesson job alike.
TEST_F(TopicDownloadJobTest, AFullDeviceOffersTheLowDiskPrompt) {
  serveFiles();
  disk->freeBytes = 1000;  // no size to check before the transfer
  for (const bool lessonJob : {false, true}) {
    SCOPED_TRACE(lessonJob ? "lesson job" : "topic job");
    const std::string id = lessonJob ? "big-lesson" : "big-topic";
    const nlohmann::json m = medium(id, 200000, false);
    scriptLessons("41", {m});
    const QString profile = QStringLiteral("p-full");
    ASSERT_TRUE(fullDeviceUnder(mediaPath(profile, id)));
    std::shared_ptr<DownloadJob> job;
    if (lessonJob)
      job = LessonDownloadJob::getOrCreate(lessonMedium(m), profile);
    else
      job = start(profile, QStringLiteral("41"));
    const auto received = [&] {
      return lessonJob ? static_cast<LessonDownloadJob&>(*job).receivedBytes
                       : static_cast<TopicDownloadJob&>(*job).currentBytes;
    };
    ASSERT_TRUE(spinUntil([&] { return job->done || (job->error && !job->preparing); }));
    ASSERT_TRUE(waitUntilQuiet());  // the volume read after the failure
    EXPECT_TRUE(job->diskLow);
    EXPECT_EQ(job->error, kFullDevice);
    EXPECT_EQ(job->shortBytes, 200000 - 1000);
    EXPECT_EQ(job->diskPath, QStringLiteral("/dev/fake0"));
    EXPECT_EQ(received(), 0);

    disk->freeBytes = qint64(1) << 30;
    ASSERT_TRUE(await(job->retryFromDiskLow()));
    EXPECT_TRUE(job->done) << job->error.value_or(QString()).toStdString();
    EXPECT_FALSE(job->error);
    EXPECT_EQ(contents(mediaPath(profile, id)), QByteArray::fromStdString(files[id]));
    disk->freeBytes = 1000;
  }
}

// What a failed file shows as received is what was kept of it: nothing when
// its bytes were dropped, the kept bytes when they wait for a resume. For the
// topic job and the lesson job alike.
TEST_F(TopicDownloadJobTest, AFailedFileCountsOnlyTheBytesKept) {
  serveFiles();
  struct Row {
    const char* name;
    dev::Reply::Fault fault;
    qint64 kept;
  } rows[] = {
      // Every byte the server announced came, fewer than the medium's size: dropped.
      {"shorter than its size", dev::Reply::Fault::None, 0},
      {"cut", dev::Reply::Fault::CutBody, 60000},
  };
  int n = 0;
  for (const Row& row : rows) {
    for (const bool lessonJob : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (lessonJob ? ", lesson job" : ", topic job"));
      const std::string id = "k" + std::to_string(n);
      const std::string topicId = "42" + std::to_string(n++);
      nlohmann::json m = medium(id, 100000);
      m["file_size"] = 150000;
      dev::Reply reply = dev::Reply::text(200, files[id], "video/mp4");
      reply.fault = row.fault;
      reply.faultAfter = 60000;
      server.script("GET", "/dl/" + id, reply, 1);
      scriptLessons(topicId, {m});
      std::shared_ptr<DownloadJob> job;
      if (lessonJob)
        job = LessonDownloadJob::getOrCreate(lessonMedium(m), QStringLiteral("p-kept"));
      else
        job = start(QStringLiteral("p-kept"), QString::fromStdString(topicId));
      const auto received = [&] {
        return lessonJob ? static_cast<LessonDownloadJob&>(*job).receivedBytes
                         : static_cast<TopicDownloadJob&>(*job).currentBytes;
      };
      int reports = 0;
      QObject scope;
      QObject::connect(job.get(), &Notifier::changed, &scope, [&] { reports += received() > 0; });
      ASSERT_TRUE(spinUntil([&] { return job->error && !job->preparing; }));
      EXPECT_GT(reports, 0);  // the bytes did show while they came
      EXPECT_EQ(received(), row.kept);
    }
  }
}

// A session that ends takes its jobs along: the next session's dialog gets a
// fresh job, with none of the old failure, and the old job stops.
TEST_F(TopicDownloadJobTest, AnEndedSessionLeavesNoJobToTheNext) {
  server.script("GET", "/api/curriculum/topics/43/lessons",
                dev::Reply::json(500, R"({"message":"Server Error"})"), 1);
  auto old = start(QStringLiteral("p"), QStringLiteral("43"));
  ASSERT_TRUE(spinUntil([&] { return settled(*old); }));
  ASSERT_TRUE(old->error);
  AppEnv::get<SessionEnd>().report();
  EXPECT_TRUE(old->paused);

  serveFiles();
  scriptLessons("43", {medium("s", 3000)});
  auto fresh = start(QStringLiteral("p"), QStringLiteral("43"));
  EXPECT_NE(fresh, old);
  EXPECT_FALSE(fresh->error);
  ASSERT_TRUE(spinUntil([&] { return settled(*fresh); }));
  EXPECT_TRUE(fresh->done);
}

TEST_F(TopicDownloadJobTest, ResumeAfterAnExpiredAddressFetchesFreshOnes) {
  serveFiles();
  scriptLessons("11", {medium("a", 4000), medium("b", 4000)});
  server.script("GET", "/dl/b", dev::Reply::text(403, "Signature expired."), 1);
  auto job = start(QStringLiteral("p"), QStringLiteral("11"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_EQ(job->error, kGeneral);
  job->pause();
  job->resume();
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done);
  EXPECT_EQ(gets("/api/curriculum/topics/11/lessons"), 2);
  EXPECT_EQ(gets("/dl/a"), 1);  // the complete file is not fetched again
  EXPECT_EQ(job->percentage(), 100);
}

TEST_F(TopicDownloadJobTest, CannotConnectIsSaidSo) {
  nlohmann::json m = medium("x", 100);
  m["signed_url"] = "http://127.0.0.1:1/dl/x?sig=s3cret";
  scriptLessons("9", {m});
  auto job = start(QStringLiteral("p"), QStringLiteral("9"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_EQ(job->error, QStringLiteral("Unable to connect to Server."));
}

TEST_F(TopicDownloadJobTest, PauseKeepsTheBytesAndResumeAsksForTheRest) {
  serveFiles();
  const std::size_t size = 400000;
  scriptLessons("7", {medium("v", size)});
  dev::Reply stalled = dev::Reply::text(200, files["v"], "video/mp4");
  stalled.fault = dev::Reply::Fault::StallBody;
  stalled.faultAfter = 150000;
  server.script("GET", "/dl/v", stalled, 1);

  const QString profile = QStringLiteral("p");
  auto job = start(profile, QStringLiteral("7"));
  ASSERT_TRUE(spinUntil([&] { return job->currentBytes >= 150000; }));
  job->pause();
  job->resume();  // a quick pause and resume never runs two transfers at once
  job->pause();
  ASSERT_TRUE(spinUntil([&] {
    return QFileInfo(downloads::FileTransfer::resumablePathFor(mediaPath(profile, "v"))).size() == 150000;
  }));
  ASSERT_TRUE(waitUntilQuiet());  // a second transfer would have been asked for by now
  EXPECT_EQ(transfersOpen(), 0u);
  EXPECT_EQ(gets("/dl/"), 1);
  EXPECT_TRUE(mediaNames(profile).isEmpty());

  job->resume();
  EXPECT_EQ(job->currentBytes, 150000);  // the count goes on from what was kept
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done);
  EXPECT_EQ(gets("/dl/"), 2);
  EXPECT_EQ(server.lastRequest("/dl/v")->header("Range"), "bytes=150000-");
  EXPECT_EQ(contents(mediaPath(profile, "v")), QByteArray::fromStdString(files["v"]));
  server.releaseStalls();
}

// A file that changed on the server while the job was paused comes whole,
// never spliced onto the bytes of the old one: for the topic job and the
// lesson job alike.
TEST_F(TopicDownloadJobTest, AFileChangedWhilePausedComesWhole) {
  struct Row {
    const char* name;
    bool lessonJob;
    std::size_t newSize;
  } rows[] = {
      {"topic job, same size", false, 400000},
      {"topic job, another size", false, 420000},
      {"lesson job, same size", true, 400000},
      {"lesson job, another size", true, 420000},
  };
  serveFiles();
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string id = "changed" + std::to_string(n);
    const QString topicId = QStringLiteral("c") + QString::number(n++);
    const QString profile = QStringLiteral("p");
    const nlohmann::json m = medium(id, 400000);
    dev::Reply stalled = dev::Reply::text(200, files[id], "video/mp4");
    stalled.fault = dev::Reply::Fault::StallBody;
    stalled.faultAfter = 150000;
    server.script("GET", "/dl/" + id, stalled, 1);
    scriptLessons(topicId.toStdString(), {m});
    std::shared_ptr<DownloadJob> job;
    if (row.lessonJob)
      job = LessonDownloadJob::getOrCreate(lessonMedium(m), profile);
    else
      job = start(profile, topicId);
    const QString partial = downloads::FileTransfer::resumablePathFor(mediaPath(profile, id));
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(partial).size() == 150000; }));
    job->pause();
    const std::string old = files[id];
    files[id] = std::string(old.rbegin(), old.rend()) + body(row.newSize - old.size());
    job->resume();
    ASSERT_TRUE(spinUntil([&] { return job->done || job->error; }));
    EXPECT_TRUE(job->done) << job->error.value_or(QString()).toStdString();
    const auto last = server.lastRequest("/dl/" + id);
    EXPECT_EQ(last->header("Range"), "bytes=150000-");
    EXPECT_EQ(last->header("If-Range"), dev::entityTag(old));
    EXPECT_EQ(contents(mediaPath(profile, id)), QByteArray::fromStdString(files[id]));
    EXPECT_FALSE(QFileInfo::exists(partial));
    server.releaseStalls();
  }
}

// The next file transfers while a finished one is synced and named, yet a
// file counts (index, bytes, "done") only once it has its name: a pause in
// that time leaves no name on a file that is not whole, and the paused file
// goes on by range.
TEST_F(TopicDownloadJobTest, AFileCountsOnceNamedWhileTheNextOneTransfers) {
  serveFiles();
  const std::vector<std::string> ids{"a", "b", "c"};
  scriptLessons("30", {medium("a", 300000), medium("b", 300000), medium("c", 300000)});
  dev::Reply stalled = dev::Reply::text(200, files["b"], "video/mp4");
  stalled.fault = dev::Reply::Fault::StallBody;
  stalled.faultAfter = 100000;
  server.script("GET", "/dl/b", stalled, 1);
  files["held"] = body(1000);
  CommitHold hold(QUrl(QString::fromStdString(url("held"))), root.file(QStringLiteral("held.mp4")));
  ASSERT_TRUE(spinUntil([&] { return hold.holding(); }));

  const QString profile = QStringLiteral("p-ahead");
  auto job = start(profile, QStringLiteral("30"));
  int broken = 0;  // notifications that saw a named file not whole, or a counted file without its name
  QObject scope;
  QObject::connect(job.get(), &Notifier::changed, &scope, [&] {
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
      const QString path = mediaPath(profile, ids[i]);
      const bool named = QFileInfo::exists(path);
      if ((named && contents(path) != QByteArray::fromStdString(files[ids[i]])) || (i < job->index && !named))
        ++broken;
    }
  });
  const QString partial = downloads::FileTransfer::resumablePathFor(mediaPath(profile, "b"));
  ASSERT_TRUE(spinUntil([&] { return QFileInfo(partial).size() == 100000; }));
  EXPECT_EQ(job->index, 0);
  EXPECT_EQ(job->doneBytes, 0);
  EXPECT_EQ(job->currentBytes, 300000);  // the second file's bytes show once the first is counted
  EXPECT_TRUE(mediaNames(profile).isEmpty());

  job->pause();
  hold.release();
  ASSERT_TRUE(spinUntil([&] { return job->index == 1; }));
  EXPECT_EQ(job->doneBytes, 300000);
  EXPECT_EQ(mediaNames(profile), QStringList{QStringLiteral("a.mp4")});
  EXPECT_FALSE(job->done);
  job->resume();  // maybe while the second file winds down
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done);
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(mediaNames(profile).size(), 3);
  EXPECT_EQ(gets("/dl/a"), 1);
  EXPECT_EQ(gets("/dl/b"), 2);
  EXPECT_EQ(server.lastRequest("/dl/b")->header("Range"), "bytes=100000-");
  EXPECT_EQ(job->percentage(), 100);
  server.releaseStalls();
}

TEST_F(TopicDownloadJobTest, PauseWhilePreparingHoldsTheFirstTransfer) {
  serveFiles();
  scriptLessons("3", {medium("a", 5000)});
  disk->held = true;
  auto job = start(QStringLiteral("p"), QStringLiteral("3"));
  ASSERT_TRUE(spinUntil([&] { return disk->asked == 1; }));
  job->pause();
  job->resume();  // during the checks only the flags change
  ASSERT_TRUE(waitUntilQuiet());
  EXPECT_EQ(transfersOpen(), 0u);
  EXPECT_EQ(gets("/dl/"), 0);
  job->pause();
  disk->held = false;
  ASSERT_TRUE(spinUntil([&] { return disk->answered == disk->asked; }));
  ASSERT_TRUE(waitUntilQuiet());
  EXPECT_EQ(transfersOpen(), 0u);
  EXPECT_EQ(gets("/dl/"), 0);
  EXPECT_TRUE(job->paused);
  job->resume();
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done);
  EXPECT_EQ(gets("/dl/"), 1);
}

TEST_F(TopicDownloadJobTest, TopicAndLessonJobShareOneWriter) {
  files["s"] = body(300000);
  // The first transfer is held until both jobs are on: a second would be
  // answered at once, and counted.
  auto sent = std::make_shared<std::atomic<int>>(0);
  server.script("GET", "/dl/:id", [this, sent](const dev::RecordedRequest& r) {
    dev::Reply reply = dev::Reply::text(200, files.at(r.param("id")), "video/mp4");
    if (++*sent == 1) reply.fault = dev::Reply::Fault::StallBody;
    return reply;
  });
  const nlohmann::json m = medium("s", 300000);
  scriptLessons("4", {m});
  const QString profile = QStringLiteral("p");
  auto topicJob = start(profile, QStringLiteral("4"));
  auto lessonJob = LessonDownloadJob::getOrCreate(lessonMedium(m), profile);
  // Both jobs are on, past their checks, and the one transfer is held: only
  // then may it go. Let go sooner, the lesson job could finish the file
  // before the topic job had its list, which then finds it cached.
  ASSERT_TRUE(spinUntil([&] { return !topicJob->preparing && !lessonJob->preparing; }));
  ASSERT_TRUE(releaseHeld(server));
  ASSERT_TRUE(spinUntil([&] { return settled(*topicJob) && (lessonJob->done || lessonJob->error); }));
  EXPECT_TRUE(topicJob->done);
  EXPECT_TRUE(lessonJob->done) << lessonJob->error.value_or(QString()).toStdString();
  EXPECT_EQ(gets("/dl/"), 1);
  EXPECT_EQ(contents(mediaPath(profile, "s")), QByteArray::fromStdString(files["s"]));
}

TEST_F(TopicDownloadJobTest, LowDiskStopsBeforeAnyTransfer) {
  serveFiles();
  scriptLessons("6", {medium("a", 1000), medium("b", 500)});
  disk->freeBytes = 100;
  auto job = start(QStringLiteral("p"), QStringLiteral("6"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->diskLow);
  EXPECT_EQ(job->shortBytes, 1400);
  EXPECT_EQ(job->diskPath, QStringLiteral("/dev/fake0"));
  job->resume();  // ignored while low on disk
  ASSERT_TRUE(waitUntilQuiet());
  EXPECT_EQ(transfersOpen(), 0u);
  EXPECT_EQ(gets("/dl/"), 0);

  disk->freeBytes = 1 << 20;
  ASSERT_TRUE(await(job->retryFromDiskLow()));
  EXPECT_TRUE(job->done);
  EXPECT_EQ(gets("/dl/"), 2);
}

TEST_F(TopicDownloadJobTest, AllCachedNeverAsksForSpace) {
  serveFiles();
  const QString profile = QStringLiteral("p");
  scriptLessons("8", {medium("a", 10)});
  QDir().mkpath(*cache->mediaDir(profile));
  QFile f(mediaPath(profile, "a"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString(files["a"]));
  f.close();
  disk->freeBytes = 0;
  auto job = start(profile, QStringLiteral("8"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->alreadyCached);
  EXPECT_EQ(disk->asked, 0);
  EXPECT_EQ(gets("/dl/"), 0);
}

TEST_F(TopicDownloadJobTest, TwoProfilesGetTwoJobsAndTwoFolders) {
  serveFiles();
  scriptLessons("2", {medium("a", 2000)});
  auto one = start(QStringLiteral("one"), QStringLiteral("2"));
  auto two = start(QStringLiteral("two"), QStringLiteral("2"));
  EXPECT_NE(one, two);
  ASSERT_TRUE(spinUntil([&] { return settled(*one) && settled(*two); }));
  EXPECT_TRUE(one->done && two->done);
  EXPECT_TRUE(QFileInfo(mediaPath(QStringLiteral("one"), "a")).isFile());
  EXPECT_TRUE(QFileInfo(mediaPath(QStringLiteral("two"), "a")).isFile());
}

TEST_F(TopicDownloadJobTest, AFailedLessonListIsNeverReportedDone) {
  server.script("GET", "/api/curriculum/topics/1/lessons",
                dev::Reply::json(500, R"({"message":"Server Error"})"));
  auto job = start(QStringLiteral("p"), QStringLiteral("1"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  ASSERT_TRUE(job->error);
  EXPECT_TRUE(job->error->startsWith(QStringLiteral("Could not load lessons: ")));
  job->pause();
  job->resume();
  ASSERT_TRUE(spinUntil([&] { return gets("/api/curriculum/topics/1/lessons") == 2 && settled(*job); }));
  EXPECT_FALSE(job->done);
  EXPECT_TRUE(job->error);
}

}  // namespace
}  // namespace ovk::test
