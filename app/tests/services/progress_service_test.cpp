/*
 * Checks ProgressService for saved positions, history, last activity and topic fractions, by way
 * of the fixture's server. Small functions turn a typed result into one line of text, and others
 * wrap a service call in a deferred Call that yields such a line. The demo table runs in order and
 * checks request and reply together, while the scripted table feeds one hand-written reply per row
 * to pin down how it is read. A last test holds that without a usable token nothing is sent.
 */
#include "core/services/progress_service.h"

#include "support/learning_fixture.h"
#include "support/scripted_rows.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using test::boolOutcome;
using test::Call;
using test::listOutcome;
using test::outcome;

// The sign between the two names tells whether the lesson is completed: "Roots and leaves-Science"
// is not, "Adding fractions+Mathematics" is.
QString historyRow(const HistoryEntry& e) {
  return e.lessonName + (e.completed ? QStringLiteral("+") : QStringLiteral("-")) + e.unitName;
}

// "none" stands for a call that succeeded and found no activity, which keeps it apart from a
// failure, shown as "error" and a code.
QString lastActivity(const std::optional<LastActivity>& a) {
  if (!a) return QStringLiteral("none");
  return a->lessonName + u'/' + a->topicName + u'/' + a->unitCode + u'/' + a->levelCode;
}

// A std::map is walked in key order, so the text does not depend on the order of topics in the
// reply. An empty map gives an empty string, which still counts as success.
QString fractions(const std::map<QString, double>& map) {
  QStringList out;
  for (const auto& [id, fraction] : map) out << id + u'=' + QString::number(fraction);
  return out.join(QLatin1Char(','));
}

Call history(const char* profileId) {
  return [profileId]() -> QCoro::Task<QString> {
    const ProgressService s;
    const auto r = co_await s.getHistory(QString::fromUtf8(profileId));
    co_return listOutcome(r, historyRow);
  };
}

// The unit id "1" travels in the query as unit_id=1 and not in the path.
Call tree() {
  return []() -> QCoro::Task<QString> {
    const ProgressService s;
    const auto r = co_await s.getTopicFractionsForUnit(QStringLiteral("p-1"), QStringLiteral("1"));
    co_return outcome(r, fractions);
  };
}

Call last() {
  return []() -> QCoro::Task<QString> {
    const ProgressService s;
    const auto r = co_await s.getLastActivity(QStringLiteral("p-1"));
    co_return outcome(r, lastActivity);
  };
}

Call deleteRow(const char* id) {
  return [id]() -> QCoro::Task<QString> {
    const ProgressService s;
    const auto r = co_await s.deleteHistoryEntry(QString::fromUtf8(id));
    co_return boolOutcome(r);
  };
}

// Leaves out the duration and the completed flag, so the body must hold neither of those keys.
Call savePlain() {
  return []() -> QCoro::Task<QString> {
    const ProgressService s;
    const auto r = co_await s.savePosition(QStringLiteral("p-1"), QStringLiteral("2"), QStringLiteral("m-2"),
                                           12.5, QStringLiteral("seconds"));
    co_return boolOutcome(r);
  };
}

using ProgressServiceTest = test::LearningServiceTest;

// In order: the demo's state carries from one row to the next.
TEST_F(ProgressServiceTest, RequestsAndDemoReplies) {
  // One token is taken for the whole table, and each row must send exactly this one.
  const std::string token = signInDemo();
  const char* const position = "/api/progress/profiles/p-1/lessons/2/position";
  // Both saves run before the reads, and tree() runs on either side of the deletion: removing h-1
  // takes topic 1 from 2 down to 1. The second deletion meets a 404 and still yields "true", so an
  // entry that is already gone counts as deleted.
  struct Case {
    const char* method;
    const char* path;
    const char* query;
    const char* body;
    Call call;
    const char* result;
  } cases[] = {
      {"POST", position, "", R"({"position":12.5,"position_unit":"seconds","media_id":"m-2"})", savePlain(),
       "true"},
      {"POST", position, "",
       R"({"position":30.0,"duration":30.0,"position_unit":"seconds","media_id":"m-2","mark_completed":true})",
       []() -> QCoro::Task<QString> {
         // Written out because savePlain() passes neither a duration nor the completed flag. The
         // position 30 is passed as an integer but goes out as 30.0, like the duration.
         const ProgressService s;
         const auto r =
             co_await s.savePosition(QStringLiteral("p-1"), QStringLiteral("2"), QStringLiteral("m-2"), 30,
                                     QStringLiteral("seconds"), 30.0, true);
         co_return boolOutcome(r);
       },
       "true"},
      {"GET", "/api/progress/profiles/p-1/history", "", "", history("p-1"),
       "Adding fractions+Mathematics,Roots and leaves-Science,What is a fraction?+Mathematics"},
      {"GET", "/api/progress/profiles/p-1/last", "", "", last(), "Adding fractions/Fractions/U1/G4"},
      {"GET", "/api/progress/profiles/p-1/tree", "unit_id=1", "", tree(), "1=2"},
      {"DELETE", "/api/progress/history/h-1", "", "", deleteRow("h-1"), "true"},
      {"DELETE", "/api/progress/history/h-1", "", "", deleteRow("h-1"), "true"},  // already gone: 404
      {"GET", "/api/progress/profiles/p-1/tree", "unit_id=1", "", tree(), "1=1"},
      // A hostile id stays inside its segment.
      {"GET", "/api/progress/profiles/p-1%2F..%2Fp-2/history", "", "", history("p-1/../p-2"), "error 10061"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    server.clearRequests();
    EXPECT_EQ(run(c.call), QString::fromUtf8(c.result));
    // Unfiltered, unlike a list that leaves refreshes out: a refresh during one of these calls
    // would break the count of one.
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, c.method);
    EXPECT_EQ(sent[0].path, c.path);
    EXPECT_EQ(sent[0].query, c.query);
    EXPECT_EQ(sent[0].body, c.body);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token);
  }
}

// Wrong kinds fail the whole call instead of being skipped: a time or a fraction sent as text
// gives 10061, and so does a list where an object belongs. A null or missing nested object only
// leaves its fields empty.
TEST_F(ProgressServiceTest, ReadsRepliesAndFailures) {
  storeToken(QStringLiteral("tok-1"));
  const std::string historyPath = "/api/progress/profiles/p-1/history";
  const std::string lastPath = "/api/progress/profiles/p-1/last";
  const std::string treePath = "/api/progress/profiles/p-1/tree";
  // Shows fields that historyRow leaves out, with -1 standing for a time or percent the reply did
  // not give.
  const Call detailed = []() -> QCoro::Task<QString> {
    const ProgressService s;
    const auto r = co_await s.getHistory(QStringLiteral("p-1"));
    co_return listOutcome(r, [](const HistoryEntry& e) -> QString {
      // In the first row "source":"completed" makes the entry done although its completed flag is
      // false. Its completed_at is null, so the time falls back to last_activity_at and "at=last"
      // appears; 12.9 seconds are cut to 12. The check that e.at is set keeps two absent times
      // from counting as equal.
      return e.id + (e.completed ? QStringLiteral(" done") : QString()) +
             (e.at && e.at == e.lastActivityAt ? QStringLiteral(" at=last") : QString()) + u' ' +
             QString::number(e.timeSpentSeconds.value_or(-1)) + u' ' +
             QString::number(e.percent.value_or(-1)) + u' ' + e.levelCode + u'|' + e.programName;
    });
  };
  // In the row on fractions, topics 1, 3 and 4 give no fraction and are left out, while topic 5
  // stays because 0 is a value. Topic 2 comes twice and 1.5 replaces 0.5, hence "2=1.5,5=0". In
  // the save row a 204 is a failure, although it is a success status.
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    dev::Reply reply;
    Call call;
    const char* result;
  } cases[] = {
      {"history row read, items that are not objects skipped",
       "GET",
       historyPath,
       {200, R"({"history":[{"id":1,"completed":false,"source":"completed","completed_at":null,
          "last_activity_at":"2026-01-02T03:04:05Z","time_spent_seconds":12.9,"percent":50,
          "lesson":{"topic":{"unit":{"program_level":{"code":"G4","program":{"name":"Up"}}}}}},7,"x"]})"},
       detailed,
       "1 done at=last 12 50 G4|Up"},
      {"missing nested objects are empty",
       "GET",
       historyPath,
       {200, R"({"history":[{"id":2,"lesson":null}]})"},
       detailed,
       "2 -1 -1 |"},
      {"time spent as text",
       "GET",
       historyPath,
       {200, R"({"history":[{"id":1,"time_spent_seconds":"12"}]})"},
       detailed,
       "error 10061"},
      {"nested value that is no object",
       "GET",
       historyPath,
       {200, R"({"history":[{"id":1,"lesson":{"topic":[]}}]})"},
       detailed,
       "error 10061"},
      {"history that is an object", "GET", historyPath, {200, R"({"history":{}})"}, detailed, "error 10061"},
      {"history 401", "GET", historyPath, {401, R"({"message":"Unauthenticated."})"}, detailed, "error 401"},
      {"history 422", "GET", historyPath, {422, R"({"errors":{}})"}, detailed, "error 422"},
      {"no last activity", "GET", lastPath, {200, R"({"last_activity":null})"}, last(), "none"},
      {"last activity key missing", "GET", lastPath, {200, R"({})"}, last(), "none"},
      {"last activity that is a list",
       "GET",
       lastPath,
       {200, R"({"last_activity":[]})"},
       last(),
       "error 10061"},
      {"fractions: topics without progress left out, later ids win",
       "GET",
       treePath,
       {200, R"({"tree":{"topics":[{"id":1},{"id":2,"progress":{"fractional_completed":0.5}},"x",
          {"id":3,"progress":null},{"id":2,"progress":{"fractional_completed":1.5}},{"id":4,"progress":{}},
          {"id":5,"progress":{"fractional_completed":0}}]}})"},
       tree(),
       "2=1.5,5=0"},
      {"fractions: no tree", "GET", treePath, {200, R"({"tree":null})"}, tree(), ""},
      {"fractions: tree that is a list", "GET", treePath, {200, R"({"tree":[]})"}, tree(), "error 10061"},
      {"fractions: topics that are an object",
       "GET",
       treePath,
       {200, R"({"tree":{"topics":{}}})"},
       tree(),
       "error 10061"},
      {"fractions: fraction as text",
       "GET",
       treePath,
       {200, R"({"tree":{"topics":[{"id":1,"progress":{"fractional_completed":"1"}}]}})"},
       tree(),
       "error 10061"},
      {"save answered 204",
       "POST",
       "/api/progress/profiles/p-1/lessons/2/position",
       {204, ""},
       savePlain(),
       "error 10061"},
      {"save over a dropped connection",
       "POST",
       "/api/progress/profiles/p-1/lessons/2/position",
       {.fault = dev::Reply::Fault::DropConnection},
       savePlain(),
       "error 10057"},
      {"delete answered 500",
       "DELETE",
       "/api/progress/history/h-9",
       {500, "<html/>", "text/html"},
       deleteRow("h-9"),
       "error 10061: <html/>"},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    server.script(c.method, c.path, c.reply);
    EXPECT_EQ(run(c.call), QString::fromUtf8(c.result));
  });
}

TEST_F(ProgressServiceTest, WithoutTokenFailsWith401AndSendsNothing) {
  const Call calls[] = {savePlain(), history("p-1"), deleteRow("h-1"), last(), tree()};
  // The first pass must come before anything is stored, since it covers the case of no token at
  // all; the second covers a token that is there but empty.
  for (const bool emptyToken : {false, true}) {
    if (emptyToken) storeToken(QString());
    for (const auto& call : calls) EXPECT_EQ(run(call), QStringLiteral("error 401"));
  }
  // One check at the end covers both passes, because the list is not cleared in between.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ovk
