/*
 * Runs the subject and lesson download queues against the test server, from adding content through
 * transfer to pause, failure and retry. Adding reads the class tree, checks pause and disk space,
 * then queues the files that are not complete on disk. Each item later gets a request, and its
 * status stays empty until it succeeds or fails. Requests are shared between queues and can
 * outlive the one that started them. Since transfers go on after an add returns, tests wait with
 * spinUntil before they look at results.
 */
#include "core/models/lesson.h"
#include "core/providers/download_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "support/answers.h"
#include "support/queue_fixture.h"

#include <gtest/gtest.h>

namespace ovk::test {
namespace {

using Items = DownloadQueueProvider::Items;

// Keeps the queue's order, which the tests compare as well as the names.
std::vector<std::string> names(const Items& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i->name.toStdString());
  return out;
}

// A status is empty while an item is waiting or running, true once it is saved and false once it
// has failed or been paused. Settled therefore doesn't mean successful, and an empty queue counts
// as settled.
bool allSettled(const DownloadQueueProvider& q) {
  return std::none_of(q.items().begin(), q.items().end(), [](const auto& i) { return !i->status; });
}

class DownloadQueueProvidersTest : public QueueTest {
 protected:
  // Adds a subject of class 1. If the wait gives no answer the test is marked as failed and a
  // default answer is returned, because a fatal assertion can't be used in a function that returns
  // a value.
  DownloadAnswer add(DownloadProvider& q, qint64 subject = 1) {
    auto answer = await(q.addContentToDownload(1, subject));
    EXPECT_TRUE(answer);
    return answer.value_or(DownloadAnswer{});
  }
};

TEST_F(DownloadQueueProvidersTest, Additions) {
  // The audio notes of the lesson lead although the topic's own files come earlier in the tree.
  // The other four follow tree order: text notes, quiz, syllabus, then the lesson's video.
  const std::vector<std::string> subjectOne{"Roots (audio)", "Plants (topic text notes)",
                                            "Plants (topic quiz)", "Plants (topic syllabus)",
                                            "Roots (video)"};
  struct Row {
    const char* name;
    // Runs once the queue exists and before the add under test, so it can act on the queue itself
    // as well as on the disk or the server.
    std::function<void(DownloadProvider&)> before;
    bool accepted;
    std::vector<std::string> queued;
    const char* errorCode;
  };
  const Row rows[] = {
      {"all on disk: accepted, nothing queued",
       [this](DownloadProvider&) {
         // The files are written at their full size because a file counts as present by its
         // length. The next row puts file 4 at 10 bytes, and that one alone is queued.
         for (int id : {1, 2, 3, 4, 5}) putOnDisk(id, files.at(id).bytes.size());
       },
       true,
       {},
       nullptr},
      {"a short file is queued again",
       [this](DownloadProvider&) {
         for (int id : {1, 2, 3, 5}) putOnDisk(id, files.at(id).bytes.size());
         putOnDisk(4, 10);
       },
       true,
       {"Roots (video)"},
       nullptr},
      {"audio notes first, then the tree's order", [](DownloadProvider&) {}, true, subjectOne, nullptr},
      {"the same subject twice adds nothing", [this](DownloadProvider& q) { EXPECT_TRUE(add(q).accepted); },
       true, subjectOne, nullptr},
      {"paused: the shared record, nothing fetched",
       [](DownloadProvider& q) { q.pauseAll(); },
       false,
       {},
       "paused"},
      {"low disk: nothing queued",
       [this](DownloadProvider&) { disk->freeBytes = 10000; },
       false,
       {},
       "available-space"},
      {"the class tree fails",
       [this](DownloadProvider&) {
         server.script("GET", "/api/classes/with/subjects", dev::Reply::json(500, R"({"message":"down"})"));
       },
       false,
       {},
       "update-content"},
      {"a malformed class tree",
       [this](DownloadProvider&) {
         server.script("GET", "/api/classes/with/subjects", dev::Reply::json(200, R"({"data":{"id":)"));
       },
       false,
       {},
       "update-content"},
      {"the session ended",
       [this](DownloadProvider&) {
         const std::string access = signIn(1);
         {
           // The server shares this model, so its mutex is held while the token is revoked. The
           // inner scope releases it before the reply is scripted.
           std::lock_guard lock(server.modelMutex());
           server.model().revokeToken(access);
         }
         server.script("GET", "/api/classes/with/subjects",
                       dev::Reply::json(401, R"({"message":"Unauthenticated."})"));
       },
       false,
       {},
       "session-ended"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clearDownloads();
    // About 1.1 * 10^12 bytes, far more than the files need. It is set again in each row because
    // the low disk row leaves 10000 behind.
    disk->freeBytes = qint64(1) << 40;
    serve();
    ClassProvider classes;
    DownloadProvider q(classes);
    row.before(q);
    // Drops requests made by the row's preparation, so that the count of 0 in the paused row
    // concerns this add alone.
    server.clearRequests();
    const DownloadAnswer answer = add(q);
    EXPECT_EQ(answer.accepted, row.accepted);
    EXPECT_EQ(names(q.items()), row.queued);
    // A missing error and a row without an expected code both turn into an empty string, so
    // accepted rows also prove that no error was set.
    EXPECT_EQ(answer.error ? answer.error->code.toStdString() : "", row.errorCode ? row.errorCode : "");
    if (row.errorCode && std::string(row.errorCode) == "paused") {
      EXPECT_EQ(answer.error->message, DownloadError::paused().message);
      EXPECT_EQ(requestsTo("/api/classes/with/subjects"), 0u);
    }
    if (row.errorCode && std::string(row.errorCode) == "session-ended") {
      EXPECT_EQ(answer.error->message, QStringLiteral("Your session has ended. Sign in again to download."));
    }
    if (row.errorCode && std::string(row.errorCode) == "available-space") {
      // spaceNeeded is the shortfall and not the full size: the five files take 15000 bytes, 10000
      // are free, so 5000 are lacking.
      EXPECT_EQ(answer.extras->value(QStringLiteral("spaceNeeded")).toLongLong(), 15000 - 10000);
      EXPECT_EQ(answer.extras->value(QStringLiteral("disk")).toString(), QStringLiteral("/dev/fake0"));
      // A refused add must leave no file ids behind, or a later try might take those files for
      // queued already.
      EXPECT_TRUE(q.queuedFileIds().empty());
    }
    // Lets the transfers of this row end before its queue goes out of scope and the next row
    // clears the downloads.
    ASSERT_TRUE(spinUntil([&] { return allSettled(q); }));
    for (const auto& item : q.items()) EXPECT_EQ(item->status, true) << item->name.toStdString();
  }
}

TEST_F(DownloadQueueProvidersTest, LessonQueueTakesAudioNotesFirstAndRefusesWhilePaused) {
  ClassProvider classes;
  DownloadProvider subject(classes);
  ASSERT_TRUE(add(subject).accepted);  // the tree, for its lesson
  ASSERT_TRUE(spinUntil([&] { return subject.isDone(); }));
  // The subject queue has just saved this lesson's files. Left on disk they would count as
  // complete, and the lesson queue would have nothing to add.
  clearDownloads();
  const auto lesson = (*(*(*subject.classes().front()->subjects)[0]->topics)[0]->lessons)[0];
  LessonDownloadProvider q;
  // The same lesson is offered twice, while paused and after resuming, so the pause is the one
  // difference between the refusal and the acceptance.
  q.pauseAll();
  auto refused = await(q.addLesson(lesson));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->error->code, QStringLiteral("paused"));
  q.resumeAll();
  auto accepted = await(q.addLesson(lesson));
  ASSERT_TRUE(accepted && accepted->accepted);
  EXPECT_EQ(names(q.items()), (std::vector<std::string>{"Roots (audio)", "Roots (video)"}));
  ASSERT_TRUE(spinUntil([&] { return q.isDone(); }));
  EXPECT_EQ(onDisk(4), QByteArray::fromStdString(files.at(4).bytes));
}

TEST_F(DownloadQueueProvidersTest, AFailingFileMarksOnlyItsItem) {
  files.at(1).withUrl = false;          // the record has no download URL
  files.at(2).slug = "../outside.pdf";  // not a safe name
  server.script("GET", "/api/files/show/3", dev::Reply::json(503, R"({"message":"busy"})"));
  // The reply breaks off after 100 bytes of the body, so the client sees a lost connection in the
  // middle of a file and not an error status.
  server.script("GET", "/f/roots.mp4", [this](const dev::RecordedRequest&) {  // cut mid-way
    dev::Reply reply = dev::Reply::text(200, files.at(4).bytes, "video/mp4");
    reply.fault = dev::Reply::Fault::CutBody;
    reply.faultAfter = 100;
    return reply;
  });
  // The numbers in topicJson are the file ids of the text notes, quiz and syllabus, those in
  // lessonJson the video and the audio. Files 1 to 4 thus each meet one of the faults above and
  // file 5 has none. In later tests a 0 means that there is no such file.
  tree = nlohmann::json::array(
      {classJson(1, {subjectJson(1, {topicJson(11, "Plants", 1, 2, 3, {lessonJson(101, "Roots", 4, 5)})})})});
  ClassProvider classes;
  DownloadProvider q(classes);
  ASSERT_TRUE(add(q).accepted);
  // isDone holds once no item is outstanding, failures included, so it is reached here with four
  // of five items failed.
  ASSERT_TRUE(spinUntil([&] { return q.isDone(); }));
  std::map<std::string, std::string> errors;
  for (const auto& i : q.items()) errors[i->name.toStdString()] = i->error.value_or(QString()).toStdString();
  EXPECT_EQ(errors["Plants (topic text notes)"], "This file is not available for download.");
  EXPECT_EQ(errors["Plants (topic quiz)"], "This file cannot be saved because of its name.");
  EXPECT_EQ(errors["Plants (topic syllabus)"], "Something went wrong, please try again later.");
  // Never a status, an address or a path.
  EXPECT_EQ(errors["Roots (video)"], "The download was interrupted. Check your connection and try again.");
  EXPECT_EQ(errors["Roots (audio)"], "");
  EXPECT_EQ(q.failed().size(), 4u);
  EXPECT_EQ(onDisk(5), QByteArray::fromStdString(files.at(5).bytes));
  EXPECT_FALSE(QFile::exists(QDir(FileHelper::downloadFolder()).filePath(QStringLiteral("../outside.pdf"))));
  // Only the finished audio file counts. The 100 bytes of the broken video are left out, and 4000
  // / 15000 = 26.67 percent, shown as 27.
  EXPECT_EQ(q.totalDownloadedSize(), 4000);
  EXPECT_EQ(q.progressInPercentage(), 27);  // 4000 of 15000
}

TEST_F(DownloadQueueProvidersTest, APauseStopsAnEnqueueStillInFlight) {
  // The server holds back the record of file 4 until releaseHeld. That keeps the item queued
  // without a request, the moment at which the pause has to arrive.
  heldRecords.insert(4);
  ClassProvider classes;
  DownloadProvider q(classes);
  ASSERT_TRUE(add(q).accepted);
  std::shared_ptr<Downloadable> video;
  for (const auto& i : q.items())
    if (i->fileId == 4) video = i;
  ASSERT_TRUE(video && !video->request);  // its record is still on its way
  q.pauseAll();
  ASSERT_TRUE(releaseHeld(server));
  // The request is made after the pause, when the record comes in. It must take over the paused
  // state then, since pauseAll had no request to stop.
  ASSERT_TRUE(spinUntil([&] { return video->request != nullptr; }));
  EXPECT_EQ(video->request->state(), downloads::DownloadState::Paused);
  EXPECT_EQ(video->status, false);
  EXPECT_EQ(video->error, QStringLiteral("Paused"));
  settlePosted();  // a start would be on its way to the download thread
  EXPECT_EQ(transfersOpen(), 0u);
  EXPECT_EQ(getsOf(4), 0);
  EXPECT_FALSE(QFile::exists(localPath(4)));
}

TEST_F(DownloadQueueProvidersTest, RetryAfterPauseContinuesByRange) {
  addFile(4, "roots.mp4", 3 << 20, "Video");
  tree = nlohmann::json::array(
      {classJson(1, {subjectJson(1, {topicJson(11, "Plants", 0, 0, 0, {lessonJson(101, "Roots", 4, 0)})})})});
  // The 3 MiB file is slowed down so that the pause lands in mid-transfer. Waiting for a progress
  // of 0.1 makes sure that about 314573 bytes have arrived, which gives the retry something to
  // continue from.
  server.setPace(1 << 20);
  ClassProvider classes;
  DownloadProvider q(classes);
  ASSERT_TRUE(add(q).accepted);
  ASSERT_EQ(q.items().size(), 1u);
  const auto video = q.items().front();
  ASSERT_TRUE(spinUntil([&] { return video->request && video->request->progress() >= 0.1; }));
  q.pauseAll();
  EXPECT_EQ(video->request->state(), downloads::DownloadState::Paused);
  // Holding the old request keeps it alive after the item lets go of it, so its final state can be
  // checked and the new request compared with it.
  const auto paused = video->request;
  q.resumeAll();
  ASSERT_TRUE(await(q.retryAllFailedDownloads()));
  ASSERT_TRUE(spinUntil([&] { return video->status == true; }));
  EXPECT_NE(video->request, paused);
  EXPECT_EQ(paused->state(), downloads::DownloadState::Cancelled);  // released
  const auto last = server.lastRequest("/f/roots.mp4");
  ASSERT_TRUE(last && last->header("Range"));
  // A range from byte 0 would fetch the whole file again. Another start shows that the bytes on
  // disk were used.
  EXPECT_NE(*last->header("Range"), "bytes=0-");
  EXPECT_EQ(onDisk(4), QByteArray::fromStdString(files.at(4).bytes));
  // One GET was ended by the pause, the second fetched the rest.
  EXPECT_EQ(getsOf(4), 2);
}

// A retry after a pause downloads again, so the queue is no longer paused:
// the pause toggle reads running and a new subject is taken.
TEST_F(DownloadQueueProvidersTest, RetryAfterPauseEndsThePause) {
  ClassProvider classes;
  DownloadProvider q(classes);
  ASSERT_TRUE(add(q).accepted);
  q.pauseAll();
  ASSERT_TRUE(await(q.retryAllFailedDownloads()));
  EXPECT_FALSE(q.paused());
  // A queue that is still paused would refuse this with the code "paused", so the acceptance
  // proves more than the flag does.
  ASSERT_TRUE(add(q, 2).accepted);
  ASSERT_TRUE(spinUntil([&] { return q.isDone(); }));
  EXPECT_TRUE(q.failed().empty());
  EXPECT_EQ(onDisk(6), QByteArray::fromStdString(files.at(6).bytes));
}

// A file that changed on the server while its item was paused comes whole on
// the retry, never spliced onto the bytes of the old one.
TEST_F(DownloadQueueProvidersTest, AFileChangedWhilePausedComesWholeOnRetry) {
  struct Row {
    const char* name;
    std::size_t newSize;
    bool rangeAsked;  // a record of another size is known to be another file
  } rows[] = {{"same size", 3 << 20, true}, {"another size", (3 << 20) + 5000, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clearDownloads();
    server.clearRequests();
    // File 4 is set up anew in each row because the row before has replaced its bytes.
    addFile(4, "roots.mp4", 3 << 20, "Video");
    tree = nlohmann::json::array({classJson(
        1, {subjectJson(1, {topicJson(11, "Plants", 0, 0, 0, {lessonJson(101, "Roots", 4, 0)})})})});
    server.setPace(1 << 20);
    ClassProvider classes;
    DownloadProvider q(classes);
    ASSERT_TRUE(add(q).accepted);
    const auto video = q.items().front();
    ASSERT_TRUE(spinUntil([&] { return video->request && video->request->progress() >= 0.1; }));
    q.pauseAll();
    const std::string old = files.at(4).bytes;
    // Reversing changes the content and keeps the length. The first row appends nothing and stays
    // at 3145728 bytes, the second appends 5000 and reaches 3150728.
    files.at(4).bytes = std::string(old.rbegin(), old.rend()) + std::string(row.newSize - old.size(), 'z');
    server.setPace(0);
    q.resumeAll();
    ASSERT_TRUE(await(q.retryAllFailedDownloads()));
    // Waits for either outcome and not just for success, so that a failed download ends the wait
    // and the next check can print its error.
    ASSERT_TRUE(spinUntil([&] { return video->status.has_value(); }));
    EXPECT_EQ(video->status, true) << video->error.value_or(QString()).toStdString();
    const auto last = server.lastRequest("/f/roots.mp4");
    // At the same size the client can't tell that the file changed, so it asks for a range with
    // If-Range and the old entity tag. The tag no longer matches and the server sends the file
    // whole. At another size the new record gives the change away and no range is asked for.
    EXPECT_EQ(last->header("Range").has_value(), row.rangeAsked);
    if (row.rangeAsked) {
      EXPECT_EQ(last->header("If-Range"), dev::entityTag(old));
    }
    EXPECT_EQ(onDisk(4), QByteArray::fromStdString(files.at(4).bytes));
  }
}

TEST_F(DownloadQueueProvidersTest, AReplacedProviderReAddingARunningFileGivesOneGet) {
  addFile(4, "roots.mp4", 2 << 20, "Video");
  tree = nlohmann::json::array(
      {classJson(1, {subjectJson(1, {topicJson(11, "Plants", 0, 0, 0, {lessonJson(101, "Roots", 4, 0)})})})});
  server.setPace(1 << 20);
  ClassProvider classes;
  auto first = std::make_unique<DownloadProvider>(classes);
  ASSERT_TRUE(add(*first).accepted);
  ASSERT_TRUE(spinUntil([&] { return first->items().front()->request != nullptr; }));
  // The request is shared, so comparing this pointer later shows that the second queue joined the
  // running transfer and didn't start its own.
  const auto running = first->items().front()->request;
  // Destroying the queue must not cancel the transfer, or the second queue would need a new GET.
  first.reset();  // replaced, as when the class tree notifies
  DownloadProvider second(classes);
  ASSERT_TRUE(add(second).accepted);
  ASSERT_EQ(second.items().size(), 1u);
  ASSERT_TRUE(spinUntil([&] { return second.items().front()->request != nullptr; }));
  EXPECT_EQ(second.items().front()->request, running);
  // The lesson queue holding the same file joins the same transfer too.
  LessonDownloadProvider lessons;
  const auto lesson = (*(*(*second.classes().front()->subjects)[0]->topics)[0]->lessons)[0];
  ASSERT_TRUE(await(lessons.addLesson(lesson)));
  ASSERT_TRUE(spinUntil([&] { return second.isDone() && lessons.isDone(); }));
  EXPECT_EQ(second.items().front()->status, true);
  EXPECT_EQ(lessons.items().front()->status, true);
  // Three queues have held this file, yet the server saw one GET.
  EXPECT_EQ(getsOf(4), 1);
  EXPECT_EQ(onDisk(4), QByteArray::fromStdString(files.at(4).bytes));
}

// The demo run's class 1: the subject's files, the record without a URL and
// the file that is busy once, which a retry then fetches.
TEST_F(DownloadQueueProvidersTest, DemoClassDownloadsWithOneRetry) {
  // Scripted replies are removed so that the server answers from its model. The demo flag below is
  // set under the model's mutex because the server reads the same data.
  server.clearScripts();
  {
    std::lock_guard lock(server.modelMutex());
    server.model().downloadDemo = true;
  }
  ClassProvider classes;
  DownloadProvider q(classes);
  ASSERT_TRUE(add(q).accepted);
  ASSERT_EQ(q.items().size(), 11u);
  EXPECT_EQ(q.items().front()->name, QStringLiteral("Roots (audio)"));  // its audio notes
  ASSERT_TRUE(spinUntil([&] { return q.isDone(); }));
  std::map<std::string, std::string> failed;
  for (const auto& i : q.failed()) failed[i->name.toStdString()] = i->error.value_or(QString()).toStdString();
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed["Birds (audio)"], "This file is not available for download.");
  EXPECT_EQ(failed["Insects (audio)"], "Something went wrong, please try again later.");
  // The item is looked up by name because the retry needs its file id, which the demo data
  // chooses.
  const auto insects = std::find_if(q.items().begin(), q.items().end(), [](const auto& i) {
    return i->name == QStringLiteral("Insects (audio)");
  });
  ASSERT_TRUE(await(q.retryDownload((*insects)->fileId)));
  ASSERT_TRUE(spinUntil([&] { return (*insects)->status == true; }));
  // The item without a URL stays failed, so the test asks for more than 80 percent and not for
  // 100.
  EXPECT_GT(q.progressInPercentage(), 80);
}

}  // namespace
}  // namespace ovk::test
