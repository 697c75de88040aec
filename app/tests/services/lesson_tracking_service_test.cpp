/*
 * Checks how lesson tracks are kept in a local box and synced with the server. Adding keeps one
 * record per user, lesson and type; a sync posts the current user's records, deleted ones
 * included, and on success puts the server's list in their place. A failed sync leaves the box as
 * it was, and tracks added or touched while a request is out outlive its reply. Here a UTC
 * updatedAt marks a record that came from the server, and a local time one made on the device.
 */
#include "core/services/lesson_tracking_service.h"

#include "core/models/lesson_tracking.h"
#include "core/services/session_access.h"
#include "support/answers.h"
#include "support/legacy_flow_fixture.h"
#include "support/scripted_rows.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using json::Json;
using namespace std::chrono_literals;

const std::string kSync = "/api/lessons/history/sync";

class LessonTrackingServiceTest : public test::LegacyFlowTest {
 protected:
  void SetUp() override {
    LegacyFlowTest::SetUp();
    // Kept because the sync test compares the Authorization header with this very token.
    access = signIn(1);
    setUser(1);
  }

  // The kinds are captured by value, since the lambda is called after this function has returned.
  // Each call builds a new service, so records carry over between calls only through the box.
  LessonTrackingService service(QList<ConnectionKind> kinds = {ConnectionKind::Wifi}) {
    return LessonTrackingService(SessionAccess::standard(), [kinds] { return std::optional(kinds); });
  }
  void add(qint64 lessonId, const char* type) {
    ASSERT_TRUE(test::await(service().addLessonTrack(lessonId, QString::fromLatin1(type))));
  }
  // Builds a record without going through the service, for states that add() doesn't give, such as
  // a deleted track or another user's. The time is one second after the epoch, far older than
  // anything added during the test.
  static std::shared_ptr<LessonTracking> track(qint64 user, qint64 lesson, const char* type,
                                               std::optional<bool> deleted) {
    auto t = std::make_shared<LessonTracking>();
    t->userId = user;
    t->lessonId = lesson;
    t->type = QString::fromLatin1(type);
    t->updatedAt = json::DateTime{1'000'000, false};
    t->isDeleted = deleted;
    return t;
  }
  // "<user>:<lesson>:<type>" of every record, in box order.
  static std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& t : Boxes::lessonTracking().values()) {
      // The fields are read without a check, so every record in the box must have a user, a lesson
      // and a type.
      out.push_back(std::to_string(*t->userId) + ":" + std::to_string(*t->lessonId) + ":" +
                    t->type->toStdString());
    }
    return out;
  }
  std::string access;
  ResultError<bool> sync() { return test::await(service().syncLessonTracking()).value(); }
};

TEST_F(LessonTrackingServiceTest, OneRecordPerLessonAndTypeAndTheDeletedOnesHidden) {
  add(5, "history");
  // A copy of the time, not of the record pointer, so that a later change to the record can't
  // alter it.
  const auto first = Boxes::lessonTracking().values().at(0)->updatedAt;
  add(5, "history");
  add(5, "bookmark");
  (void)Boxes::lessonTracking().add(track(1, 6, "history", true));
  (void)Boxes::lessonTracking().add(track(2, 7, "history", false));  // another user's
  // Five writes leave four records: the repeated history add made no new one, while the same
  // lesson as a bookmark is a record of its own.
  EXPECT_EQ(stored(),
            (std::vector<std::string>{"1:5:history", "1:5:bookmark", "1:6:history", "2:7:history"}));
  const auto again = Boxes::lessonTracking().values().at(0);
  // Not strictly greater, because both adds may fall on the same clock reading.
  EXPECT_GE(again->updatedAt->microsecondsSinceEpoch, first->microsecondsSinceEpoch);
  EXPECT_FALSE(again->updatedAt->isUtc);

  const auto history = test::await(service().getLessonTracksByType(QStringLiteral("history")));
  ASSERT_TRUE(history);
  // Only lesson 5 is left: the bookmark has another type, lesson 6 is deleted and lesson 7 belongs
  // to user 2.
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ(history->at(0)->lessonId, 5);

  // Opening a deleted track again brings it back.
  add(6, "history");
  EXPECT_EQ(test::await(service().getLessonTracksByType(QStringLiteral("history")))->size(), 2u);
}

TEST_F(LessonTrackingServiceTest, SyncSendsTheUsersTracksAndKeepsTheServersList) {
  add(5, "history");
  (void)Boxes::lessonTracking().add(track(1, 6, "bookmark", true));
  (void)Boxes::lessonTracking().add(track(2, 7, "history", false));
  const auto result = sync();
  ASSERT_TRUE(result.succeeded());
  EXPECT_TRUE(result.value());
  const auto sent = server.lastRequest(kSync);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->header("Authorization"), "Bearer " + access);
  // Compared as exact text, so the order of the keys counts too. The deleted bookmark is sent with
  // its flag, and the other user's lesson 7 is not sent.
  EXPECT_EQ(sent->body, R"({"tracks":[{"lesson_id":5,"user_id":1,"type":"history","is_deleted":false},)"
                        R"({"lesson_id":6,"user_id":1,"type":"bookmark","is_deleted":true}]})");
  // The server dropped the deleted bookmark; the other user is untouched.
  EXPECT_EQ(stored(), (std::vector<std::string>{"2:7:history", "1:5:history"}));
  // The server's copy stands behind the other user's record because the user's old records were
  // removed and the new one was added at the end.
  const auto fromServer = Boxes::lessonTracking().values().at(1);
  EXPECT_TRUE(fromServer->updatedAt->isUtc);
  EXPECT_EQ(fromServer->isDeleted, false);

  // An empty list from the server removes all of the user's records.
  server.script("POST", kSync, dev::Reply::json(200, R"({"data":[]})"));
  ASSERT_TRUE(sync().succeeded());
  EXPECT_EQ(stored(), (std::vector<std::string>{"2:7:history"}));
}

TEST_F(LessonTrackingServiceTest, SyncReadsTheDeclaredCharset) {
  add(5, "history");
  // The accented byte is in a title that the test never reads; what counts is that it doesn't
  // spoil the rest of the reply.
  server.script("POST", kSync,
                dev::Reply::text(200,
                                 "{\"data\":[{\"lesson_id\":5,\"user_id\":1,\"type\":\"history\","
                                 "\"updated_at\":\"2024-01-01T00:00:00Z\",\"title\":\"Caf\xe9\"}]}",
                                 "application/json; charset=ISO-8859-1"));
  ASSERT_TRUE(sync().succeeded());
  EXPECT_EQ(stored(), (std::vector<std::string>{"1:5:history"}));
  // The user, lesson and type are the same before and after the sync, so only the UTC mark shows
  // that the record was replaced.
  EXPECT_TRUE(Boxes::lessonTracking().values().at(0)->updatedAt->isUtc) << "the server's copy";
}

TEST_F(LessonTrackingServiceTest, SyncFailuresChangeNothing) {
  struct Case {
    const char* name;
    QList<ConnectionKind> kinds;
    bool signedIn;
    std::optional<dev::Reply> reply;  // nothing: no request may go out
    // Only a missing token and a 401 reply give 401; the other rows, from no connection to an
    // unreadable time, give 10061.
    int code;
  } cases[] = {
      {"no connection", {}, true, {}, 10061},
      {"only none", {ConnectionKind::None}, true, {}, 10061},
      {"no token", {ConnectionKind::Wifi}, false, {}, 401},
      {"server error", {ConnectionKind::Wifi}, true, dev::Reply::json(500, R"({"message":"x"})"), 10061},
      {"unauthenticated", {ConnectionKind::Wifi}, true, dev::Reply::json(401, R"({"message":"x"})"), 401},
      {"not JSON", {ConnectionKind::Wifi}, true, dev::Reply::text(200, "<html>"), 10061},
      {"data missing", {ConnectionKind::Wifi}, true, dev::Reply::json(200, R"({"items":[]})"), 10061},
      {"a time missing",
       {ConnectionKind::Wifi},
       true,
       dev::Reply::json(
           200,
           R"({"data":[{"lesson_id":1,"user_id":1,"type":"history","updated_at":"2024-01-01T00:00:00Z"},)"
           R"({"lesson_id":2,"user_id":1,"type":"history"}]})"),
       10061},
      {"a time unreadable",
       {ConnectionKind::Wifi},
       true,
       dev::Reply::json(200,
                        R"({"data":[{"lesson_id":1,"user_id":1,"type":"history","updated_at":"soon"}]})"),
       10061},
  };
  // Something must be there to send, because a sync with no tracks succeeds without a request, as
  // the end of this test shows.
  add(5, "history");
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    if (c.reply) server.script("POST", kSync, *c.reply);
    if (!c.signedIn) {
      ASSERT_TRUE(test::await(AppStorageService().deleteToken()).value_or(false));
    }
    const auto result = test::await(service(c.kinds).syncLessonTracking()).value();
    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(requestsBesidesRefresh().size(), c.reply ? 1u : 0u);
    // In the row with a missing time the first track is good, yet lesson 1 is not stored: a reply
    // is taken whole or not at all.
    EXPECT_EQ(stored(), (std::vector<std::string>{"1:5:history"}));
    // The rows after this one need a token again.
    if (!c.signedIn) access = signIn(1);
  });
  // Nothing of the user's to send: success without a request.
  (void)Boxes::lessonTracking().deleteAll(Boxes::lessonTracking().keys());
  // Drops the requests logged so far, so the check below sees only this sync.
  server.clearRequests();
  EXPECT_TRUE(sync().succeeded());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(LessonTrackingServiceTest, TracksAddedWhileASyncIsOutSurviveIt) {
  add(5, "history");
  add(6, "history");
  // Lists lessons 5 and 6 only, as the server knew them before the changes made below.
  const std::string reply =
      R"({"data":[{"lesson_id":5,"user_id":1,"type":"history","updated_at":"2024-01-01T00:00:00Z"},)"
      R"({"lesson_id":6,"user_id":1,"type":"history","updated_at":"2024-01-01T00:00:00Z"}]})";
  dev::Reply stalled = dev::Reply::json(200, reply);
  stalled.fault = dev::Reply::Fault::StallBody;
  stalled.faultAfter = 10;
  server.script("POST", kSync, dev::Reply::json(200, reply));
  // Both requests are held: the second sync must not run before the first's outcome is read.
  server.script("POST", kSync, stalled, 2);

  // Empty until the sync has ended, which keeps "still running" apart from "failed".
  std::optional<ResultError<bool>> first, second;
  // The service is taken by value so that it lives in the coroutine's frame for the whole sync;
  // the temporary passed in is gone much sooner. The out reference must stay valid until the run
  // ends.
  const auto run = [](LessonTrackingService s, std::optional<ResultError<bool>>& out) -> QCoro::Task<void> {
    out = co_await s.syncLessonTracking();
  };
  auto firstRun = run(service(), first);
  // The first request has to be at the server before the tracks below are added, or they could
  // become part of it.
  ASSERT_TRUE(test::spinUntil([&] { return server.requests().size() == 1; }));
  auto secondRun = run(service(), second);  // waits for the first one

  add(7, "history");                    // new while the reply is on its way
  add(6, "history");                    // changed meanwhile: the local one is newer
  ASSERT_TRUE(test::waitForWorkers());  // the second has read what it would send
  EXPECT_EQ(test::requestsOpen(), 1u);
  // Still one request, so the second sync is waiting and has sent nothing.
  EXPECT_EQ(server.requests().size(), 1u);
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(test::spinUntil([&] { return first.has_value(); }));
  ASSERT_TRUE(first->succeeded());
  // Lesson 5 was replaced and moved to the end. Lesson 6 keeps its local record because it was
  // touched after the request went out, and lesson 7 stays although the reply doesn't list it.
  EXPECT_EQ(stored(), (std::vector<std::string>{"1:6:history", "1:7:history", "1:5:history"}));
  // Index 0 is lesson 6, and its local time shows that the reply's copy did not overwrite it.
  EXPECT_FALSE(Boxes::lessonTracking().values().at(0)->updatedAt->isUtc);

  // Released again on every turn, because the second request may not have reached the server yet
  // and a single early release would miss it.
  ASSERT_TRUE(test::spinUntil([&] {
    server.releaseStalls();
    return second.has_value();
  }));
  ASSERT_TRUE(second->succeeded());
  ASSERT_EQ(server.requests().size(), 2u);
  // Lesson 7 was added after the second sync was called, so its body has to be built from the box
  // as it is later, not as it was at the call.
  EXPECT_NE(server.requests()[1].body.find(R"("lesson_id":7)"), std::string::npos);
}

}  // namespace
}  // namespace ovk
