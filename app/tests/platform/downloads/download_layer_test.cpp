#include "core/platform/downloads/download_client.h"
#include "core/platform/downloads/download_queue.h"
#include "core/platform/files/safe_name.h"
#include "core/platform/http/http_client.h"
#include "core/platform/scope/app_env.h"
#include "support/answers.h"
#include "support/commit_hold.h"
#include "support/dev_server_fixture.h"
#include "support/full_device.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace ovk::downloads {
namespace {

using dev::Reply;
using Status = TransferOutcome::Status;
using std::chrono::seconds;

std::string bytesOf(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Nothing but the final file (when complete) is left in the folder.
QStringList leftovers(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

class DownloadLayerTest : public test::DevServerTest {
 protected:
  QUrl url(const QString& path) const { return QUrl(baseUrl() + path); }
  TransferOutcome download(const QString& path, TransferOptions options = {}) {
    auto outcome = test::await(DownloadClient().download(url(path), target, std::move(options)));
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(TransferOutcome{});
  }

  // Leaves the first `bytes` of `first`'s body as the partial file of
  // `target`: an earlier attempt cut by the network.
  void leavePartial(Reply first, std::size_t bytes, qint64 expectedSize = -1) {
    first.fault = Reply::Fault::CutBody;
    first.faultAfter = bytes;
    server.script("GET", "/file.mp4", first, 1);
    TransferOptions resume;
    resume.resume = true;
    resume.expectedSize = expectedSize;
    EXPECT_EQ(download(QStringLiteral("/file.mp4"), resume).status, Status::Failed);
    EXPECT_EQ(QFileInfo(FileTransfer::resumablePathFor(target)).size(), static_cast<qint64>(bytes));
  }
  void leavePartial(std::size_t bytes) { leavePartial(Reply{.status = 200, .body = body}, bytes); }

  test::TempFolder folder;
  QString target = folder.file(QStringLiteral("nested/lesson.mp4"));
  const std::string body = bytesOf(300000);
};

// One scripted answer per row; the file exists only for the complete one.
TEST_F(DownloadLayerTest, OnlyACompleteVerifiedAnswerTakesTheFinalName) {
  struct Case {
    const char* name;
    Reply reply;
    Status expected;
  } cases[] = {
      {"complete", Reply{.status = 200, .body = body, .contentType = "video/mp4"}, Status::Completed},
      {"cut mid-body", Reply{.status = 200, .body = body, .fault = Reply::Fault::CutBody, .faultAfter = 1000},
       Status::Failed},
      {"short file cut early",
       Reply{.status = 200, .body = body.substr(0, 400), .fault = Reply::Fault::CutBody, .faultAfter = 20},
       Status::Failed},
      {"dropped", Reply{.status = 200, .body = body, .fault = Reply::Fault::DropConnection}, Status::Failed},
      {"not found", Reply{.status = 404, .body = "{}"}, Status::Failed},
      {"206 without a range asked",
       Reply{.status = 206, .body = body.substr(0, 10), .headers = {{"Content-Range", "bytes 0-9/300000"}}},
       Status::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(target);
    server.clearScripts();
    server.script("GET", "/file.mp4", c.reply);
    const TransferOutcome outcome = download(QStringLiteral("/file.mp4"));
    EXPECT_EQ(outcome.status, c.expected);
    if (c.expected == Status::Completed) {
      EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));
      EXPECT_EQ(outcome.bytes, static_cast<qint64>(body.size()));
      EXPECT_EQ(leftovers(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("lesson.mp4")});
    } else {
      EXPECT_TRUE(outcome.failure.has_value());
      EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty())
          << leftovers(QFileInfo(target).absolutePath()).join(u' ').toStdString();
    }
    EXPECT_FALSE(
        QFileInfo::exists(FileTransfer::partialFolderFor(target)));  // no temporary left, nor its folder
  }
}

// Complete only when the file's length is known and reached: a body that
// ends when the connection closes looks whole however early it was cut.
TEST_F(DownloadLayerTest, CompleteOnlyWhenTheLengthIsKnownAndReached) {
  using Framing = Reply::Framing;
  const auto unsized = [&](Framing framing, std::size_t cutAfter = 0) {
    Reply reply{.status = 200, .body = body, .framing = framing};
    if (cutAfter > 0) {
      reply.fault = Reply::Fault::CutBody;
      reply.faultAfter = cutAfter;
    }
    return reply;
  };
  struct Case {
    const char* name;
    Reply reply;
    qint64 expectedSize;  // the caller's, -1 when unknown
    qint64 partial;       // bytes left by an earlier attempt (resumed by range)
    Status expected;
    const char* detail;  // a part of the failure's text
  } cases[] = {
      {"no length, cut", unsized(Framing::Close, 150000), -1, 0, Status::Failed, "did not say how long"},
      {"no length, whole", unsized(Framing::Close), -1, 0, Status::Failed, "did not say how long"},
      {"no length, the caller's size reached", unsized(Framing::Close), 300000, 0, Status::Completed, ""},
      {"no length, short of the caller's size", unsized(Framing::Close, 150000), 300000, 0, Status::Failed,
       "ended early"},
      {"no length, more than the caller's size", unsized(Framing::Close), 1000, 0, Status::Failed,
       "more than"},
      {"chunked, ended properly", unsized(Framing::Chunked), -1, 0, Status::Completed, ""},
      {"206 total, no length",
       Reply{.status = 200, .body = body, .honourRanges = true, .framing = Framing::Close}, -1, 1000,
       Status::Completed, ""},
      {"206 total, cut",
       Reply{.status = 200,
             .body = body,
             .fault = Reply::Fault::CutBody,
             .faultAfter = 5000,
             .honourRanges = true,
             .framing = Framing::Close},
       -1, 1000, Status::Failed, "ended early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(target);
    QFile::remove(FileTransfer::resumablePathFor(target));
    server.clearScripts();
    if (c.partial > 0) leavePartial(static_cast<std::size_t>(c.partial));
    server.script("GET", "/file.mp4", c.reply);
    TransferOptions options;
    options.expectedSize = c.expectedSize;
    options.resume = c.partial > 0;
    const TransferOutcome outcome = download(QStringLiteral("/file.mp4"), options);
    EXPECT_EQ(outcome.status, c.expected);
    if (c.expected == Status::Completed) {
      EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));
    } else {
      EXPECT_FALSE(QFileInfo::exists(target));
      ASSERT_TRUE(outcome.failure.has_value());
      EXPECT_TRUE(outcome.failure->detail.contains(QLatin1String(c.detail)))
          << outcome.failure->detail.toStdString();
    }
    EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).size() <= 1);
  }
}

// Server names cannot reach the temporaries: a lesson named like another's
// temporary stays whole, and a name too long in bytes is cut to fit.
TEST_F(DownloadLayerTest, ServerNamesNeverMeetTemporaries) {
  const std::string other = bytesOf(20000).replace(0, 5, "OTHER");
  server.script("GET", "/other.mp4", Reply{.status = 200, .body = other, .honourRanges = true});
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = body, .honourRanges = true});
  TransferOptions resume;
  resume.resume = true;
  const QString folderPath = QFileInfo(target).absolutePath();
  const QString slugLikeTemp = target + QStringLiteral(".part");
  const QString slugLikeOwnTemp = target + QStringLiteral(".0123abcd.part");
  ASSERT_TRUE(test::await(DownloadClient().download(url(QStringLiteral("/other.mp4")), slugLikeTemp, resume))
                  ->completed());
  ASSERT_TRUE(
      test::await(DownloadClient().download(url(QStringLiteral("/other.mp4")), slugLikeOwnTemp, resume))
          ->completed());

  ASSERT_TRUE(download(QStringLiteral("/file.mp4"), resume).completed());
  EXPECT_FALSE(server.lastRequest("/file.mp4")->header("Range").has_value());
  EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));
  EXPECT_EQ(readAll(slugLikeTemp), QByteArray::fromStdString(other));
  EXPECT_EQ(readAll(slugLikeOwnTemp), QByteArray::fromStdString(other));

  QString longName;
  for (int i = 0; i < 200; ++i) longName += QChar(0x8AB2);  // 600 bytes in UTF-8
  const QString longTarget = pathInside(folderPath, longName).value_or(QString());
  const auto outcome =
      test::await(DownloadClient().download(url(QStringLiteral("/file.mp4")), longTarget, resume));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->completed()) << (outcome->failure ? outcome->failure->detail.toStdString() : "");
  EXPECT_EQ(readAll(longTarget), QByteArray::fromStdString(body));
}

// The bytes move on the download thread; the caller hears progress, then the
// outcome, on its own thread, in order and coalesced (about 30 a second).
TEST_F(DownloadLayerTest, ProgressAndCompletionArriveOnTheCallersThreadInOrder) {
  constexpr qint64 kSize = 16 * 1024 * 1024;
  std::vector<qint64> seen;
  bool offThread = false;
  bool progressAfterDone = false;
  std::optional<TransferOutcome> outcome;
  QElapsedTimer clock;
  qint64 elapsedMs = 0;
  auto job = [&]() -> QCoro::Task<void> {
    const auto progress = [&](qint64 received, qint64) {
      offThread |= QThread::currentThread() != qApp->thread();
      progressAfterDone |= outcome.has_value();
      seen.push_back(received);
    };
    const QUrl address = url(QStringLiteral("/files/generated/") + QString::number(kSize));
    TransferOutcome ended = co_await DownloadClient().download(address, target, TransferOptions(), progress);
    offThread |= QThread::currentThread() != qApp->thread();
    elapsedMs = clock.elapsed();
    outcome = ended;
  };
  clock.start();
  auto run = job();
  ASSERT_TRUE(test::spinUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(test::transfersOpen(), 0u);  // what the download thread sent before this has been posted
  test::settlePosted();                  // and lands now
  EXPECT_TRUE(outcome->completed());
  EXPECT_FALSE(offThread);
  EXPECT_FALSE(progressAfterDone);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), kSize);
  EXPECT_LE(static_cast<qint64>(seen.size()), elapsedMs / 33 + 3) << "in " << elapsedMs << " ms";
}

// The user's words follow the kind of failure, never the wording of its detail.
TEST(DownloadFailureTextTest, TellsTheCauseByItsKind) {
  using Disk = TransferOutcome::DiskFault;
  const QString general = QStringLiteral("Something went wrong, please try again later.");
  struct Row {
    const char* name;
    Failure failure;
    int status;
    Disk disk;
    QString text;
  };
  const Row rows[] = {
      {"full device", Failure::other(QStringLiteral("Could not write x.part")), 200, Disk::Full,
       QStringLiteral(
           "There is not enough space on this device to save the file. Free some space and try again.")},
      {"unwritable", Failure::other(QStringLiteral("Could not create the folder y")), 0, Disk::Unwritable,
       QStringLiteral("Could not save the file.")},
      {"a detail that reads like the disk's", Failure::other(QStringLiteral("Could not decide")), 0,
       Disk::None, general},
      {"cut after the answer began", Failure::connection(QStringLiteral("ended early")), 200, Disk::None,
       QStringLiteral("The download was interrupted. Check your connection and try again.")},
      {"cut in a range answer", Failure::connection(QStringLiteral("network error 2")), 206, Disk::None,
       QStringLiteral("The download was interrupted. Check your connection and try again.")},
      {"no connection", Failure::connection(QStringLiteral("network error 1")), 0, Disk::None,
       QStringLiteral("Unable to connect to Server.")},
      {"stalled", Failure::timeout(QStringLiteral("idle")), 200, Disk::None,
       QStringLiteral("Server took too long to respond.")},
      {"refused", Failure::other(QStringLiteral("HTTP 404 from x")), 404, Disk::None, general},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TransferOutcome outcome;
    outcome.failure = row.failure;
    outcome.httpStatus = row.status;
    outcome.disk = row.disk;
    EXPECT_EQ(failureText(outcome), row.text);
  }
}

// A device without room is told apart from the file's other failures, with
// the length the file needs there, and nothing of it is kept.
TEST_F(DownloadLayerTest, AFullDeviceIsToldApartAndKeepsNothing) {
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = body});
  ASSERT_TRUE(test::fullDeviceUnder(target));
  TransferOptions resume;
  resume.resume = true;
  const TransferOutcome outcome = download(QStringLiteral("/file.mp4"), resume);
  EXPECT_EQ(outcome.status, Status::Failed);
  EXPECT_EQ(outcome.disk, TransferOutcome::DiskFault::Full);
  EXPECT_EQ(outcome.length, static_cast<qint64>(body.size()));
  EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(FileTransfer::partialFolderFor(target)));
}

TEST_F(DownloadLayerTest, AFailedDownloadKeepsAnEarlierCompleteFile) {
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = "old"}, 1);
  ASSERT_TRUE(download(QStringLiteral("/file.mp4")).completed());
  server.clearScripts();
  server.script("GET", "/file.mp4",
                Reply{.status = 200, .body = body, .fault = Reply::Fault::CutBody, .faultAfter = 10});
  EXPECT_EQ(download(QStringLiteral("/file.mp4")).status, Status::Failed);
  EXPECT_EQ(readAll(target), QByteArray("old"));
}

TEST_F(DownloadLayerTest, OnlyHttpAddressesAreFetched) {
  for (const char* address :
       {"file:///etc/hostname", "ftp://127.0.0.1/x", "data:text/plain,hi", "not a url"}) {
    SCOPED_TRACE(address);
    const auto outcome = test::await(DownloadClient().download(QUrl(QString::fromLatin1(address)), target));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, Status::Failed);
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

TEST_F(DownloadLayerTest, AStalledAnswerCompletesOnceReleased) {
  server.script("GET", "/file.mp4",
                Reply{.status = 200, .body = body, .fault = Reply::Fault::StallBody, .faultAfter = 5000});
  qint64 seen = 0;
  bool done = false;
  TransferOutcome outcome;
  auto job = [&]() -> QCoro::Task<void> {  // named: the coroutine refers to its captures
    const auto progress = [&](qint64 received, qint64) { seen = received; };
    outcome = co_await DownloadClient().download(url(QStringLiteral("/file.mp4")), target, TransferOptions(),
                                                 progress);
    done = true;
  };
  auto run = job();
  ASSERT_TRUE(test::spinUntil([&] { return seen >= 5000; }));
  EXPECT_FALSE(done);
  EXPECT_FALSE(QFileInfo::exists(target));
  server.releaseStalls();
  ASSERT_TRUE(test::spinUntil([&] { return done; }));
  EXPECT_TRUE(outcome.completed());
  EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));
}

TEST_F(DownloadLayerTest, CancelLeavesNothingBehind) {
  server.script("GET", "/file.mp4",
                Reply{.status = 200, .body = body, .fault = Reply::Fault::StallBody, .faultAfter = 5000});
  auto cancel = std::make_shared<CancelToken>();
  qint64 seen = 0;
  std::optional<TransferOutcome> outcome;
  auto job = [&]() -> QCoro::Task<void> {
    const auto progress = [&](qint64 received, qint64) { seen = received; };
    outcome = co_await DownloadClient().download(url(QStringLiteral("/file.mp4")), target, TransferOptions(),
                                                 progress, cancel);
  };
  auto run = job();
  ASSERT_TRUE(test::spinUntil([&] { return seen > 0; }));
  cancel->cancel();
  ASSERT_TRUE(test::spinUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->status, Status::Cancelled);
  EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty());
  server.releaseStalls();
}

// A complete file is synced and named on the commit worker: the caller hears
// that its bytes are in at once, other transfers' bytes go on meanwhile, and
// a stop then changes nothing, so no name ever shows a file before its sync.
TEST_F(DownloadLayerTest, AWholeFileTakesItsNameOnlyAfterItsCommit) {
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = body});
  const QString held = folder.file(QStringLiteral("held/first.mp4"));
  test::CommitHold hold(url(QStringLiteral("/file.mp4")), held);
  bool heldReceived = false;
  QObject::connect(&hold.transfer(), &FileTransfer::received,
                   [&](qint64 bytes) { heldReceived = bytes == static_cast<qint64>(body.size()); });
  ASSERT_TRUE(test::spinUntil([&] { return hold.holding(); }));
  EXPECT_TRUE(heldReceived);

  FileTransfer next(url(QStringLiteral("/file.mp4")), target);
  bool nextReceived = false;
  std::optional<TransferOutcome> nextOutcome;
  QObject::connect(&next, &FileTransfer::received, [&](qint64) { nextReceived = true; });
  QObject::connect(&next, &FileTransfer::finished, [&](const TransferOutcome& o) { nextOutcome = o; });
  next.start();
  ASSERT_TRUE(test::spinUntil([&] { return nextReceived; }));  // the held sync blocks no bytes

  // A stop that ends a transfer says so before it returns.
  for (FileTransfer* transfer : {&hold.transfer(), &next}) transfer->cancel();
  EXPECT_FALSE(hold.outcome || nextOutcome);
  EXPECT_FALSE(QFileInfo::exists(held));
  EXPECT_FALSE(QFileInfo::exists(target));

  hold.release();
  ASSERT_TRUE(test::spinUntil([&] { return hold.outcome && nextOutcome; }));
  EXPECT_EQ(hold.outcome->status, Status::Completed);
  EXPECT_EQ(nextOutcome->status, Status::Completed);
  for (const QString& file : {held, target}) {
    EXPECT_EQ(readAll(file), QByteArray::fromStdString(body));
    EXPECT_EQ(leftovers(QFileInfo(file).absolutePath()), QStringList{QFileInfo(file).fileName()});
    EXPECT_FALSE(QFileInfo::exists(FileTransfer::partialFolderFor(file)));
  }
}

// A temporary that cannot be opened (here a folder holds its name) fails the
// transfer.
TEST_F(DownloadLayerTest, ATemporaryThatCannotBeOpenedFailsTheTransfer) {
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = body});
  ASSERT_TRUE(QDir().mkpath(FileTransfer::resumablePathFor(target)));
  const TransferOutcome outcome = download(QStringLiteral("/file.mp4"));
  EXPECT_EQ(outcome.status, Status::Failed);
  EXPECT_EQ(outcome.disk, TransferOutcome::DiskFault::Unwritable);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadLayerTest, ResumesAPartialFileByRange) {
  // An earlier attempt (or a crash) left the first bytes in the partial folder.
  leavePartial(1000);
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = body, .honourRanges = true});
  TransferOptions resume;
  resume.resume = true;
  ASSERT_TRUE(download(QStringLiteral("/file.mp4"), resume).completed());
  EXPECT_EQ(server.lastRequest("/file.mp4")->header("Range").value_or(""), "bytes=1000-");
  EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));
  EXPECT_EQ(leftovers(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("lesson.mp4")});

  // A server that ignores the range answers 200: the file starts over.
  QFile::remove(target);
  server.clearScripts();
  leavePartial(1000);
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = body});
  ASSERT_TRUE(download(QStringLiteral("/file.mp4"), resume).completed());
  EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));

  // Without resuming, a leftover is discarded and never sent as a range.
  QFile::remove(target);
  leavePartial(1000);
  ASSERT_TRUE(download(QStringLiteral("/file.mp4")).completed());
  EXPECT_FALSE(server.lastRequest("/file.mp4")->header("Range").has_value());
  EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));
}

// A body larger than every buffer and write-back step arrives byte for
// byte, in one go and continued from a cut in the middle.
TEST_F(DownloadLayerTest, ALargeBodyArrivesByteForByteWholeOrContinued) {
  std::string large(5 * 1024 * 1024 + 123, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : large) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = large});
  ASSERT_TRUE(download(QStringLiteral("/file.mp4")).completed());
  EXPECT_TRUE(readAll(target) == QByteArray::fromStdString(large));

  QFile::remove(target);
  server.clearScripts();
  // Cut in the middle. The last bytes sent before a cut may not reach the
  // client (the connection can end with a reset); what did is kept.
  const std::size_t cut = 3 * 1024 * 1024 + 7;
  Reply first{.status = 200, .body = large};
  first.fault = Reply::Fault::CutBody;
  first.faultAfter = cut;
  server.script("GET", "/file.mp4", first, 1);
  TransferOptions resume;
  resume.resume = true;
  EXPECT_EQ(download(QStringLiteral("/file.mp4"), resume).status, Status::Failed);
  const qint64 kept = QFileInfo(FileTransfer::resumablePathFor(target)).size();
  EXPECT_GT(kept, 1024 * 1024);
  EXPECT_LE(kept, static_cast<qint64>(cut));
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = large, .honourRanges = true});
  ASSERT_TRUE(download(QStringLiteral("/file.mp4"), resume).completed());
  EXPECT_EQ(server.lastRequest("/file.mp4")->header("Range").value_or(""),
            "bytes=" + std::to_string(kept) + "-");
  EXPECT_TRUE(readAll(target) == QByteArray::fromStdString(large));
}

// A partial file is continued only as the version it came from. A file that
// changed on the server between two attempts comes whole, never spliced:
// by If-Range, or, from a server that ignores it, by the total or the tag
// of its range answer.
TEST_F(DownloadLayerTest, AFileChangedBetweenAttemptsIsNeverSpliced) {
  const std::string sameSize(body.rbegin(), body.rend());
  const std::string longer = body + bytesOf(7000);
  const auto ranges = [](std::string now, Reply shape = {}) {
    shape.body = std::move(now);
    shape.honourRanges = true;
    return dev::Handler([shape](const dev::RecordedRequest&) { return shape; });
  };
  // Serves a range of what it has now, whatever If-Range says.
  const auto ignoresIfRange = [](std::string now, bool tagged) {
    return dev::Handler([now, tagged](const dev::RecordedRequest& r) {
      const std::string range = r.header("Range").value_or("");
      if (range.empty()) return Reply{.status = 200, .body = now};
      const std::size_t from = std::stoul(range.substr(6));
      Reply tail{.status = 206, .body = now.substr(from)};
      tail.headers = {{"Content-Range", "bytes " + std::to_string(from) + "-" +
                                            std::to_string(now.size() - 1) + "/" +
                                            std::to_string(now.size())}};
      if (tagged) tail.headers.emplace_back("ETag", dev::entityTag(now));
      return tail;
    });
  };
  const std::string monday = "Mon, 14 Dec 2026 10:00:00 GMT", tuesday = "Tue, 15 Dec 2026 10:00:00 GMT";
  const Reply dated{.headers = {{"Last-Modified", monday}}, .tagged = false};
  const Reply datedLater{.headers = {{"Last-Modified", tuesday}}, .tagged = false};
  const Reply weak{.headers = {{"ETag", "W/\"1\""}}, .tagged = false};
  // No length announced: the partial file knows no total, only the caller's size.
  Reply unsized{.body = body, .framing = Reply::Framing::Close};

  struct Case {
    const char* name;
    Reply first;  // cut after 1000 bytes
    dev::Handler second;
    qint64 expectedSize;  // the caller's, in both attempts
    std::string ifRange;  // sent with "bytes=1000-"; "" = no range asked
    const std::string& whole;
    bool startsOver;  // the range answer is refused, the whole file asked for
  } cases[] = {
      {"unchanged", Reply{.body = body}, ranges(body), -1, dev::entityTag(body), body, false},
      {"same size, If-Range honoured", Reply{.body = body}, ranges(sameSize), -1, dev::entityTag(body),
       sameSize, false},
      {"other size, If-Range honoured", Reply{.body = body}, ranges(longer), -1, dev::entityTag(body), longer,
       false},
      {"same size, If-Range ignored, another tag", Reply{.body = body}, ignoresIfRange(sameSize, true), -1,
       dev::entityTag(body), sameSize, true},
      {"other size, If-Range ignored, no tag", Reply{.body = body}, ignoresIfRange(longer, false), -1,
       dev::entityTag(body), longer, true},
      {"no total kept, 206 total other than the caller's size", unsized, ignoresIfRange(longer, false),
       static_cast<qint64>(body.size()), dev::entityTag(body), longer, true},
      {"caller's size other than the kept total", Reply{.body = body}, ranges(longer),
       static_cast<qint64>(longer.size()), "", longer, false},
      {"dated only, unchanged", dated, ranges(body, dated), -1, monday, body, false},
      {"dated only, changed", dated, ranges(sameSize, datedLater), -1, monday, sameSize, false},
      {"weak tag only", weak, ranges(sameSize, weak), -1, "", sameSize, false},
      {"no validator", Reply{.tagged = false}, ranges(sameSize, Reply{.tagged = false}), -1, "", sameSize,
       false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(target);
    server.clearScripts();
    if (c.first.body.empty()) c.first.body = body;
    leavePartial(c.first, 1000, c.expectedSize);
    server.clearRequests();
    server.script("GET", "/file.mp4", c.second);
    TransferOptions resume;
    resume.resume = true;
    resume.expectedSize = c.expectedSize;
    const TransferOutcome outcome = download(QStringLiteral("/file.mp4"), resume);
    ASSERT_TRUE(outcome.completed()) << (outcome.failure ? outcome.failure->detail.toStdString() : "");
    EXPECT_EQ(readAll(target), QByteArray::fromStdString(c.whole));
    const auto asked = server.requests();
    // The network manager may send a request again on a connection the
    // server closed: what counts is the range asked and what follows it.
    const auto ranged = std::find_if(asked.begin(), asked.end(), [](const dev::RecordedRequest& r) {
      return r.header("Range").has_value();
    });
    if (c.ifRange.empty()) {
      EXPECT_EQ(ranged, asked.end());
    } else {
      ASSERT_NE(ranged, asked.end());
      EXPECT_EQ(ranged->header("Range"), "bytes=1000-");
      EXPECT_EQ(ranged->header("If-Range"), c.ifRange);
      const bool wholeAfter = std::any_of(
          ranged, asked.end(), [](const dev::RecordedRequest& r) { return !r.header("Range").has_value(); });
      // A late resend of the cut first attempt also comes without a range,
      // so only a refused range is sure to be followed by one.
      if (c.startsOver) {
        EXPECT_TRUE(wholeAfter);
      }
    }
    EXPECT_EQ(leftovers(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("lesson.mp4")});
    EXPECT_FALSE(QFileInfo::exists(FileTransfer::partialFolderFor(target)));
  }
}

// The queue: three transfers at once, the fourth waits its turn; a listener
// attached late still hears every state; no partial file takes a final name.
TEST_F(DownloadLayerTest, QueueRunsThreeAtOnceFirstInFirstOut) {
  // The first three stall until released; the fourth is answered at once.
  server.script("GET", "/slow/:n", dev::Handler([this](const dev::RecordedRequest& r) {
                  if (r.path == "/slow/3") return Reply{.status = 200, .body = body};
                  return Reply{
                      .status = 200, .body = body, .fault = Reply::Fault::StallBody, .faultAfter = 100};
                }));
  BackgroundDownloadQueue queue;
  queue.initialize(3);
  std::vector<std::shared_ptr<DownloadRequest>> requests;
  for (int i = 0; i < 4; ++i)
    requests.push_back(
        queue.enqueue(url(QStringLiteral("/slow/") + QString::number(i)),
                      folder.file(QStringLiteral("q/") + QString::number(i) + QStringLiteral(".bin"))));
  for (const auto& r : requests) EXPECT_EQ(r->state(), DownloadState::Queued);
  ASSERT_TRUE(test::spinUntil([&] { return queue.runningCount() == 3; }));
  EXPECT_EQ(queue.waitingCount(), 1);
  EXPECT_EQ(requests[3]->state(), DownloadState::Queued);
  ASSERT_TRUE(test::spinUntil([&] { return server.requests().size() >= 3; }));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(QFileInfo::exists(requests[i]->target()));

  requests[0]->cancel();
  ASSERT_TRUE(test::spinUntil([&] { return requests[3]->state() == DownloadState::Started; }));
  // Released only once both are held at the stall (their first bytes are on disk).
  ASSERT_TRUE(test::spinUntil([&] {
    return QFileInfo(FileTransfer::resumablePathFor(requests[1]->target())).size() >= 100 &&
           QFileInfo(FileTransfer::resumablePathFor(requests[2]->target())).size() >= 100;
  }));
  server.releaseStalls();
  ASSERT_TRUE(test::spinUntil([&] {
    return std::all_of(requests.begin() + 1, requests.end(), [](const auto& r) { return !r->isActive(); });
  }));

  std::vector<DownloadState> heard;
  double lastProgress = 0;
  requests[3]->listen(&queue, [&](const DownloadEvent& e) {
    if (e.kind == DownloadEvent::Kind::State) heard.push_back(e.state);
    if (e.kind == DownloadEvent::Kind::Progress) lastProgress = e.progress;
  });
  EXPECT_EQ(heard, (std::vector<DownloadState>{DownloadState::Queued, DownloadState::Started,
                                               DownloadState::Finished}));
  EXPECT_EQ(requests[0]->state(), DownloadState::Cancelled);
  EXPECT_FALSE(QFileInfo::exists(requests[0]->target()));
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(requests[i]->state(), DownloadState::Finished);
    EXPECT_EQ(readAll(requests[i]->target()), QByteArray::fromStdString(body));
  }
  EXPECT_DOUBLE_EQ(requests[3]->progress(), 1.0);
  // The started order follows the queue order.
  const auto all = server.requests();
  std::vector<std::string> order;
  for (const auto& r : all) order.push_back(r.path);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[3], "/slow/3");
}

// A slot is for a transfer: a file whose bytes are all in hands its slot on
// while it waits for its sync, and still tells Finished only once it is named.
TEST_F(DownloadLayerTest, QueueStartsTheNextWhileAWholeFileIsSynced) {
  server.script("GET", "/file.mp4", Reply{.status = 200, .body = body});
  BackgroundDownloadQueue queue;  // outlives the hold: its transfers wait for the commits
  queue.initialize(1);
  // The one commit worker waits in another download's last check.
  test::CommitHold hold(url(QStringLiteral("/file.mp4")), folder.file(QStringLiteral("held/first.mp4")));
  ASSERT_TRUE(test::spinUntil([&] { return hold.holding(); }));
  const auto first = queue.enqueue(url(QStringLiteral("/file.mp4")), folder.file(QStringLiteral("q/a.bin")));
  const auto second = queue.enqueue(url(QStringLiteral("/file.mp4")), folder.file(QStringLiteral("q/b.bin")));
  ASSERT_TRUE(test::spinUntil([&] { return second->state() == DownloadState::Started; }));
  EXPECT_EQ(first->state(), DownloadState::Started);
  EXPECT_FALSE(QFileInfo::exists(first->target()));

  hold.release();
  ASSERT_TRUE(test::spinUntil([&] { return !first->isActive() && !second->isActive(); }));
  for (const auto& r : {first, second}) {
    EXPECT_EQ(r->state(), DownloadState::Finished);
    EXPECT_EQ(readAll(r->target()), QByteArray::fromStdString(body));
  }
}

TEST_F(DownloadLayerTest, QueueReportsAFailedTransferAndResumesAPausedOne) {
  server.script("GET", "/bad", Reply{.status = 500, .body = "{}"});
  // The first answer stalls; later ones serve ranges.
  auto bigCalls = std::make_shared<std::atomic<int>>(0);
  server.script("GET", "/big", dev::Handler([this, bigCalls](const dev::RecordedRequest&) {
                  if ((*bigCalls)++ == 0)
                    return Reply{
                        .status = 200, .body = body, .fault = Reply::Fault::StallBody, .faultAfter = 2000};
                  return Reply{.status = 200, .body = body, .honourRanges = true};
                }));
  BackgroundDownloadQueue queue;
  auto bad = queue.enqueue(url(QStringLiteral("/bad")), folder.file(QStringLiteral("bad.bin")));
  QString error;
  bad->listen(&queue, [&](const DownloadEvent& e) {
    if (e.kind == DownloadEvent::Kind::Error) error = e.error;
  });
  ASSERT_TRUE(test::spinUntil([&] { return bad->state() == DownloadState::Failed; }));
  EXPECT_EQ(error,
            QStringLiteral("Something went wrong, please try again later."));  // the log has the status
  EXPECT_FALSE(QFileInfo::exists(bad->target()));

  auto big = queue.enqueue(url(QStringLiteral("/big")), folder.file(QStringLiteral("big.bin")));
  ASSERT_TRUE(test::spinUntil(
      [&] { return QFileInfo(FileTransfer::resumablePathFor(big->target())).size() >= 2000; }));
  big->pause();
  ASSERT_TRUE(test::spinUntil([&] { return big->state() == DownloadState::Paused; }));
  const qint64 kept = QFileInfo(FileTransfer::resumablePathFor(big->target())).size();
  EXPECT_GE(kept, 2000);
  server.releaseStalls();
  EXPECT_FALSE(QFileInfo::exists(big->target()));
  big->resume();
  ASSERT_TRUE(test::spinUntil([&] { return big->state() == DownloadState::Finished; }));
  EXPECT_EQ(server.lastRequest("/big")->header("Range").value_or(""), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(readAll(big->target()), QByteArray::fromStdString(body));
}

}  // namespace
}  // namespace ovk::downloads
