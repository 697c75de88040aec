/*
 * Follows LessonDownloadJob from creation to its end against a server that hands out files under
 * /dl/ and a disk probe the tests control. getOrCreate sets the job going by itself, so cached
 * files, scripted replies and disk settings must be in place before it is called. The tests then
 * spin until the job settles and compare its flags, the files on disk and the number of downloads
 * requested.
 */
#include "core/services/offline_media/lesson_download_job.h"

#include "support/answers.h"
#include "support/job_fixture.h"

#include <gtest/gtest.h>

namespace ovk::test {
namespace {

class LessonDownloadJobTest : public DownloadJobTest {
 protected:
  // True once the job has reached one of its four ends. A paused job is in none of them, so the
  // pause test has to wait on the disk probe instead.
  static bool settled(const LessonDownloadJob& job) {
    return job.done || job.error || job.alreadyCached || job.diskLow;
  }
  // QFile creates no folders, so the folder of the path must exist already.
  void put(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(bytes));
  }
};

TEST_F(LessonDownloadJobTest, StartStates) {
  struct Row {
    const char* name;
    std::size_t size;
    // When false, the job has no size to compare with, and the two bytes "xy" count as a complete
    // file. With a size of 4000 the same two bytes lead to a download.
    bool withSize;
    std::string cached;  // bytes in the cache before the job, "" for none
    bool withUrl;
    bool alreadyCached;
    bool done;
    std::optional<QString> error;
    int gets;
  };
  const Row rows[] = {
      {"complete in the cache", 4000, true, body(4000), true, true, false, std::nullopt, 0},
      {"no size, any bytes count", 4000, false, "xy", true, true, false, std::nullopt, 0},
      {"shorter than its size", 4000, true, "xy", true, false, true, std::nullopt, 1},
      {"nothing cached", 4000, true, "", true, false, true, std::nullopt, 1},
      {"no address", 4000, true, "", false, false, false,
       QStringLiteral("No download URL available for this lesson."), 0},
  };
  serveFiles();
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearRequests();
    // Each row gets a profile and a medium id of its own (p0 with m0, p1 with m1), so neither a
    // job nor a cached file from an earlier row can answer for it.
    const QString profile = QStringLiteral("p") + QString::number(n);
    const std::string id = "m" + std::to_string(n++);
    nlohmann::json m = medium(id, row.size, row.withSize);
    if (!row.withUrl) m.erase("signed_url");
    if (!row.cached.empty()) put(mediaPath(profile, id), row.cached);
    auto job = LessonDownloadJob::getOrCreate(lessonMedium(m), profile);
    ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
    EXPECT_EQ(job->alreadyCached, row.alreadyCached);
    EXPECT_EQ(job->done, row.done);
    EXPECT_EQ(job->error, row.error);
    EXPECT_EQ(gets("/dl/"), row.gets);
    if (row.alreadyCached) {
      // Both counters come from the file found: for the row without a size they are 2, not 4000.
      EXPECT_EQ(job->receivedBytes, static_cast<qint64>(row.cached.size()));
      EXPECT_EQ(job->totalBytes, static_cast<qint64>(row.cached.size()));
      job->resume();  // nothing to do
      EXPECT_TRUE(job->alreadyCached);
    }
    if (row.done) {
      // For the row that starts with "xy" this also shows that the short file was replaced by the
      // full one.
      EXPECT_EQ(contents(mediaPath(profile, id)), QByteArray::fromStdString(files[id]));
      EXPECT_EQ(job->receivedBytes, static_cast<qint64>(row.size));
    }
  }
}

TEST_F(LessonDownloadJobTest, ResumeAfterARefusedAddressPreparesAgain) {
  serveFiles();
  const nlohmann::json m = medium("e", 5000);
  // The refusal is scripted for one request only, so the second attempt gets the real file.
  server.script("GET", "/dl/e", dev::Reply::text(403, "Signature expired."), 1);
  auto job = LessonDownloadJob::getOrCreate(lessonMedium(m), QStringLiteral("p"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  // The user sees a general message; the server's own "Signature expired." is not passed on.
  EXPECT_EQ(job->error, QStringLiteral("Something went wrong, please try again later."));
  EXPECT_TRUE(mediaNames(QStringLiteral("p")).isEmpty());
  // Remembered so that the check below counts only what resume() adds.
  const int checks = disk->asked;
  job->pause();
  job->resume();
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done) << job->error.value_or(QStringLiteral("no error")).toStdString();
  EXPECT_EQ(disk->asked, checks + 1);  // prepared again
  // One request was refused and one succeeded.
  EXPECT_EQ(gets("/dl/"), 2);
}

TEST_F(LessonDownloadJobTest, PauseWhilePreparingHoldsTheTransfer) {
  serveFiles();
  // Held before the job exists, because the job asks for the free space on its own soon after it
  // is created.
  disk->held = true;
  auto job = LessonDownloadJob::getOrCreate(lessonMedium(medium("h", 3000)), QStringLiteral("p"));
  ASSERT_TRUE(spinUntil([&] { return disk->asked == 1; }));
  job->pause();
  disk->held = false;
  ASSERT_TRUE(spinUntil([&] { return disk->answered == 1; }));
  ASSERT_TRUE(waitUntilQuiet());  // a transfer would have been asked for by now
  EXPECT_EQ(transfersOpen(), 0u);
  // Preparation has run to its end even though the job was paused; only the transfer is held back
  // until resume().
  EXPECT_FALSE(job->preparing);
  EXPECT_EQ(gets("/dl/"), 0);
  job->resume();
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->done) << job->error.value_or(QStringLiteral("no error")).toStdString();
  EXPECT_EQ(gets("/dl/"), 1);
}

TEST_F(LessonDownloadJobTest, LowDiskAsksForTheMissingBytes) {
  serveFiles();
  disk->freeBytes = 1000;
  auto job = LessonDownloadJob::getOrCreate(lessonMedium(medium("l", 3000)), QStringLiteral("p"));
  ASSERT_TRUE(spinUntil([&] { return settled(*job); }));
  EXPECT_TRUE(job->diskLow);
  // 3000 bytes needed less 1000 free leaves 2000 missing. The field holds that gap, not the size
  // of the file.
  EXPECT_EQ(job->shortBytes, 2000);
  EXPECT_EQ(gets("/dl/"), 0);
}

}  // namespace
}  // namespace ovk::test
