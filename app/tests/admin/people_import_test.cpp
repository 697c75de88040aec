/*
 * Tests how PeopleImport sends rows one after another, stops at a failure and picks up again on
 * the next run. A Script shared with the sender lambda stands in for the server: it hands out
 * prepared results in order and records each body it was sent. The tests then compare row states,
 * sent bodies and progress counts with what the script should have led to.
 */
#include "admin/flows/people_import.h"

#include "shared/helpers/error_helper.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace ovk::admin {
namespace {

using State = PeopleImport::State;

// Answers each request with the next scripted result (success once the script is used up).
struct Script {
  std::deque<ResultError<bool>> answers;
  QStringList sent;
};

// Both parameters are taken by value, so the coroutine keeps the script and the body alive for as
// long as it runs.
QCoro::Task<ResultError<bool>> answer(std::shared_ptr<Script> script, QString body) {
  script->sent << body;
  // An exhausted script means success, so a case lists answers just up to its last failure, and a
  // resumed run succeeds without further entries.
  if (script->answers.empty()) co_return Succeed<bool>{true};
  ResultError<bool> next = script->answers.front();
  script->answers.pop_front();
  co_return next;
}

ResultError<bool> refused(const char* errors) {
  return Failed{ErrorHelper::status(422, nlohmann::ordered_json::parse(errors))};
}
ResultError<bool> offline() {
  return Failed{ErrorHelper::failure(Failure::connection(QStringLiteral("down")))};
}

std::vector<PeopleImport::Row> batch(std::initializer_list<const char*> bodies) {
  std::vector<PeopleImport::Row> rows;
  int line = 2;
  for (const char* b : bodies) {
    PeopleImport::Row row;
    row.line = line++;
    row.body = QString::fromUtf8(b);
    if (row.body.isEmpty()) row.reason = QStringLiteral("It has 3 cells; 4 are needed.");
    rows.push_back(row);
  }
  return rows;
}

std::vector<State> states(const PeopleImport& import) {
  std::vector<State> out;
  for (const auto& r : import.rows()) out.push_back(r.state);
  return out;
}

TEST(PeopleImport, StopsAtTheFirstFailureAndResumesWithoutResendingTheCreated) {
  struct Case {
    const char* name;
    std::deque<ResultError<bool>> answers;
    std::vector<State> afterFirst;
    QStringList firstSent;
    QString reason;  // of the row that stopped the run
    std::vector<State> afterResume;
    QStringList resumeSent;
  } cases[] = {
      {"all created, a skipped row never sent",
       {},
       {State::Created, State::Skipped, State::Created},
       {QStringLiteral("a"), QStringLiteral("c")},
       {},
       {State::Created, State::Skipped, State::Created},
       {}},
      {"a refusal stays refused: the file cannot change",
       {Succeed<bool>{true},
        refused(R"({"errors":{"admission_number":["The admission number has already been taken."]}})")},
       {State::Created, State::Skipped, State::Refused},
       {QStringLiteral("a"), QStringLiteral("c")},
       QStringLiteral("The admission number has already been taken."),
       {State::Created, State::Skipped, State::Refused},
       {}},
      {"a failure without a refusal is sent again",
       {offline()},
       {State::Failed, State::Skipped, State::NotSent},
       {QStringLiteral("a")},
       QStringLiteral("Unable to connect to Server."),
       {State::Created, State::Skipped, State::Created},
       {QStringLiteral("a"), QStringLiteral("c")}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto script = std::make_shared<Script>();
    script->answers = c.answers;
    PeopleImport import([script](QString body) { return answer(script, std::move(body)); });
    import.setRows(batch({"a", "", "c"}));
    // Of the three rows the middle one has no body, which leaves two to send.
    EXPECT_EQ(import.sendable(), 2);
    const auto first = test::await(import.run(), std::chrono::seconds(5));
    ASSERT_TRUE(first);
    // A run yields true when nothing stopped it, so the result must agree with whether the case
    // names a reason.
    EXPECT_EQ(*first, c.reason.isEmpty());
    EXPECT_EQ(states(import), c.afterFirst);
    EXPECT_EQ(script->sent, c.firstSent);
    if (!c.reason.isEmpty()) {
      ASSERT_TRUE(import.stoppedAt());
      EXPECT_EQ(import.rows()[*import.stoppedAt()].reason, c.reason);
    }
    // Cleared so that the next comparison sees just what the second run sends.
    script->sent.clear();
    // This asserts that the second run finishes, not that it succeeds; the states below tell the
    // outcome.
    ASSERT_TRUE(test::await(import.run(), std::chrono::seconds(5)));
    EXPECT_EQ(states(import), c.afterResume);
    EXPECT_EQ(script->sent, c.resumeSent);
    EXPECT_FALSE(import.running());
  }
}

TEST(PeopleImport, ProgressCountsTheRowsOfThisRun) {
  auto script = std::make_shared<Script>();
  // Row a succeeds and row b is refused, so the run ends there and c and d stay unsent.
  script->answers = {Succeed<bool>{true}, refused(R"({"errors":{"email":["taken"]}})")};
  PeopleImport import([script](QString body) { return answer(script, std::move(body)); });
  import.setRows(batch({"a", "b", "c", "d"}));
  std::vector<std::pair<int, int>> progress;
  // Changes signalled when the run is no longer under way are left out, which keeps the final one
  // from adding an entry.
  QObject::connect(&import, &PeopleImport::changed, [&] {
    if (import.running()) progress.emplace_back(import.done(), import.total());
  });
  ASSERT_TRUE(test::await(import.run(), std::chrono::seconds(5)));
  // The total counts the four rows to send. There is an entry at the start and one after a; the
  // refusal of b ends the run before a count of 2 could appear.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}}));
  EXPECT_EQ(import.created(), 1);
  EXPECT_EQ(import.rows()[1].errors.get(QStringLiteral("email")), QStringLiteral("taken"));
  // The refused row is not counted again; the two not sent are.
  EXPECT_EQ(import.sendable(), 2);
}

}  // namespace
}  // namespace ovk::admin
