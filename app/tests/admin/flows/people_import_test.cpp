/*
 * Runs PeopleImport against scripted create and look-up callbacks, then compares row states,
 * bodies sent and bodies looked up with tables of expected values. A test loads the rows with
 * setBodies, awaits one run, clears the records and awaits a second run, because what a resume
 * sends again is the main thing at stake. The callbacks share one Script through a shared_ptr, so
 * a test can fill the queues beforehand and read the records afterwards. Queue entries not used by
 * the first run stay for the second.
 */
#include "core/admin/flows/people_import.h"

#include "core/errors/error_helper.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace ovk::admin {
namespace {

using State = PeopleImport::State;

// Answers each create with the next scripted result (success once the
// script is used up), and each question whether a person exists likewise
// (no once used up).
struct Script {
  std::deque<ResultError<bool>> answers;
  std::deque<ResultError<bool>> found;
  // Filled before the answer is picked, so it counts attempts: a create that fails or times out is
  // listed too.
  QStringList sent;
  QStringList asked;
};

// A free coroutine that takes its arguments by value: they are copied into its frame, so script
// and body stay valid however long the task lives. The lambdas in Scripted just call it and are
// not coroutines themselves, which would tie their captures to the lambda object.
QCoro::Task<ResultError<bool>> answer(std::shared_ptr<Script> script, QString body) {
  script->sent << body;
  if (script->answers.empty()) co_return Succeed<bool>{true};
  // Copied before the pop, because pop_front destroys the element that front() refers to.
  ResultError<bool> next = script->answers.front();
  script->answers.pop_front();
  co_return next;
}

QCoro::Task<ResultError<bool>> lookUp(std::shared_ptr<Script> script, QString body) {
  script->asked << body;
  // The default is no, so a test that wants a row to count as found has to script it.
  if (script->found.empty()) co_return Succeed<bool>{false};
  ResultError<bool> next = script->found.front();
  script->found.pop_front();
  co_return next;
}

// The order of the members matters: script must exist before import, whose callbacks copy the
// pointer while it is being initialised. A test that changes the script afterwards still reaches
// the same object.
struct Scripted {
  std::shared_ptr<Script> script = std::make_shared<Script>();
  PeopleImport import{[s = script](QString body) { return answer(s, std::move(body)); },
                      [s = script](QString body) { return lookUp(s, std::move(body)); }};
};

// Takes the body of a 422 reply as JSON text. The text must be valid, since parse throws on
// anything else.
ResultError<bool> refused(const char* errors) {
  return Failed{ErrorHelper::status(422, nlohmann::ordered_json::parse(errors))};
}
ResultError<bool> offline() {
  return Failed{ErrorHelper::failure(Failure::connection(QStringLiteral("down")))};
}
// Like offline(), this stands for a create with no reply at all, so the row may or may not exist
// on the server. serverError() differs: a reply did arrive, and the row ends as Failed instead of
// Unknown.
ResultError<bool> timedOut() {
  return Failed{ErrorHelper::failure(Failure::timeout(QStringLiteral("no reply within 30000 ms")))};
}
ResultError<bool> serverError() {
  return Failed{ErrorHelper::status(500, nlohmann::ordered_json::parse(R"({"message":"Server Error"})"))};
}
ResultError<bool> yes() { return Succeed<bool>{true}; }
ResultError<bool> no() { return Succeed<bool>{false}; }

// An empty string becomes an empty body, which the import reports as Skipped and leaves out of
// sendable().
std::vector<QString> batch(std::initializer_list<const char*> bodies) {
  std::vector<QString> rows;
  for (const char* b : bodies) rows.push_back(QString::fromUtf8(b));
  return rows;
}

std::vector<State> states(const PeopleImport& import) {
  std::vector<State> out;
  for (std::size_t i = 0; i < import.size(); ++i) out.push_back(import.state(i));
  return out;
}

TEST(PeopleImport, StopsAtTheFirstFailureAndResumesWithoutResendingTheCreated) {
  // Trace of the last case: "a" gets the 500, so the first run ends with "a" Failed and "c"
  // NotSent. The queue is then empty, so on the resume both "a" and "c" get the default success
  // and both are sent.
  struct Case {
    const char* name;
    std::deque<ResultError<bool>> answers;
    std::vector<State> afterFirst;
    QStringList firstSent;
    // Left empty when nothing stopped the run. The loop also derives the expected result of run()
    // from that.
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
       {serverError()},
       {State::Failed, State::Skipped, State::NotSent},
       {QStringLiteral("a")},
       QStringLiteral("Something went wrong, please try again later."),
       {State::Created, State::Skipped, State::Created},
       {QStringLiteral("a"), QStringLiteral("c")}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted scripted;
    auto& script = scripted.script;
    PeopleImport& import = scripted.import;
    script->answers = c.answers;
    import.setBodies(batch({"a", "", "c"}));
    // Three rows are loaded, but the empty one in the middle is not counted.
    EXPECT_EQ(import.sendable(), 2);
    const auto first = test::await(import.run());
    // Checks that the run came to an end. Its own result is read on the next line: true when no
    // row stopped it.
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, c.reason.isEmpty());
    EXPECT_EQ(states(import), c.afterFirst);
    EXPECT_EQ(script->sent, c.firstSent);
    if (!c.reason.isEmpty()) {
      // An assertion that leaves the test, because the next line dereferences the optional.
      ASSERT_TRUE(import.stoppedAt());
      EXPECT_EQ(import.reason(*import.stoppedAt()), c.reason);
    }
    // Cleared so that the second comparison sees what the resume sent and nothing from the first
    // run.
    script->sent.clear();
    ASSERT_TRUE(test::await(import.run()));
    EXPECT_EQ(states(import), c.afterResume);
    EXPECT_EQ(script->sent, c.resumeSent);
    EXPECT_FALSE(import.running());
  }
}

TEST(PeopleImport, ProgressCountsTheRowsOfThisRun) {
  Scripted scripted;
  PeopleImport& import = scripted.import;
  // "a" is created and "b" refused, which ends the run, so "c" and "d" do not go out.
  scripted.script->answers = {Succeed<bool>{true}, refused(R"({"errors":{"email":["taken"]}})")};
  import.setBodies(batch({"a", "b", "c", "d"}));
  std::vector<std::pair<int, int>> progress;
  QObject::connect(&import, &PeopleImport::changed, [&] {
    // Changes told after the run has ended are left out. What remains is 0 of 4 at the start and 1
    // of 4 after "a"; the refusal of "b" does not move the count while the run is on.
    if (import.running()) progress.emplace_back(import.done(), import.total());
  });
  ASSERT_TRUE(test::await(import.run()));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}}));
  EXPECT_EQ(import.created(), 1);
  EXPECT_EQ(import.errors(1).get(QStringLiteral("email")), QStringLiteral("taken"));
  // The refused row is not counted again; the two not sent are.
  EXPECT_EQ(import.sendable(), 2);
}

// A create without an answer may have acted: the server is asked before the
// row's outcome is told or the row is sent again, and no person is sent twice.
using Bodies = std::vector<std::string>;
// Plain strings let the tables below use bare literals, and gtest prints them as text when a
// comparison fails.
Bodies bodies(const QStringList& list) {
  Bodies out;
  for (const QString& b : list) out.push_back(b.toStdString());
  return out;
}

TEST(PeopleImport, AnUnansweredCreateIsLookedUpBeforeItsOutcomeOrAResend) {
  // Both queues span the two runs. With found = {no, no}, the first run sends "b", gets no reply,
  // looks it up, hears no and stops at Unknown. The second run asks about "b" again, hears no once
  // more, and then sends "b" and "c".
  struct Case {
    const char* name;
    std::deque<ResultError<bool>> answers;
    std::deque<ResultError<bool>> found;
    std::vector<State> afterFirst;
    Bodies firstSent;
    Bodies firstAsked;
    std::vector<State> afterResume;
    Bodies resumeSent;
    Bodies resumeAsked;
  } cases[] = {
      {"timed out, yet created: the run goes on",
       {yes(), timedOut()},
       {yes()},
       {State::Created, State::Created, State::Created},
       {"a", "b", "c"},
       {"b"},
       {State::Created, State::Created, State::Created},
       {},
       {}},
      {"connection lost, yet created",
       {offline()},
       {yes()},
       {State::Created, State::Created, State::Created},
       {"a", "b", "c"},
       {"a"},
       {State::Created, State::Created, State::Created},
       {},
       {}},
      // The server may still apply it after the look-up: the next run asks again first.
      {"timed out and not found: unknown, asked again, then sent by the next run",
       {yes(), timedOut()},
       {no(), no()},
       {State::Created, State::Unknown, State::NotSent},
       {"a", "b"},
       {"b"},
       {State::Created, State::Created, State::Created},
       {"b", "c"},
       {"b"}},
      {"timed out, not found, applied late: found by the next run, never sent twice",
       {yes(), timedOut()},
       {no(), yes()},
       {State::Created, State::Unknown, State::NotSent},
       {"a", "b"},
       {"b"},
       {State::Created, State::Created, State::Created},
       {"c"},
       {"b"}},
      {"the look-up fails too: unknown, looked up first next time, found",
       {yes(), timedOut()},
       {offline(), yes()},
       {State::Created, State::Unknown, State::NotSent},
       {"a", "b"},
       {"b"},
       {State::Created, State::Created, State::Created},
       {"c"},
       {"b"}},
      {"unknown, then not found: sent once more",
       {yes(), timedOut()},
       {timedOut(), no()},
       {State::Created, State::Unknown, State::NotSent},
       {"a", "b"},
       {"b"},
       {State::Created, State::Created, State::Created},
       {"b", "c"},
       {"b"}},
      {"unknown, and the look-up fails again: nothing sent",
       {yes(), timedOut()},
       {offline(), offline()},
       {State::Created, State::Unknown, State::NotSent},
       {"a", "b"},
       {"b"},
       {State::Created, State::Unknown, State::NotSent},
       {},
       {"b"}},
      {"a refusal is never looked up",
       {refused(R"({"errors":{"email":["taken"]}})")},
       {},
       {State::Refused, State::NotSent, State::NotSent},
       {"a"},
       {},
       {State::Refused, State::Created, State::Created},
       {"b", "c"},
       {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted scripted;
    auto& script = scripted.script;
    PeopleImport& import = scripted.import;
    script->answers = c.answers;
    script->found = c.found;
    import.setBodies(batch({"a", "b", "c"}));
    // Asserts just that the run ended, not that it succeeded, since several cases stop at the
    // second row.
    ASSERT_TRUE(test::await(import.run()));
    EXPECT_EQ(states(import), c.afterFirst);
    EXPECT_EQ(bodies(script->sent), c.firstSent);
    EXPECT_EQ(bodies(script->asked), c.firstAsked);
    // Rows found by a look-up count as created too: when "b" times out but is found, the count is
    // 3.
    EXPECT_EQ(import.created(),
              static_cast<int>(std::count(c.afterFirst.begin(), c.afterFirst.end(), State::Created)));
    script->sent.clear();
    script->asked.clear();
    ASSERT_TRUE(test::await(import.run()));
    EXPECT_EQ(states(import), c.afterResume);
    EXPECT_EQ(bodies(script->sent), c.resumeSent);
    EXPECT_EQ(bodies(script->asked), c.resumeAsked);
  }
}

// A stop asked for while a row is out ends the run once that row is done;
// the next run goes on with the rest.
TEST(PeopleImport, AStopEndsTheRunAfterTheRowInFlight) {
  struct Case {
    const char* name;
    // The stop is asked for from inside the create callback of this body, so that row is already
    // on its way.
    const char* stopWhileSending;
    std::vector<State> afterStop;
    bool cancelled;
    QStringList resumeSent;
  } cases[] = {
      {"while the second row is out",
       "b",
       {State::Created, State::Created, State::NotSent, State::NotSent},
       true,
       {QStringLiteral("c"), QStringLiteral("d")}},
      {"while the last row is out: every row was sent",
       "d",
       {State::Created, State::Created, State::Created, State::Created},
       false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto script = std::make_shared<Script>();
    // The callback has to reach the import it is passed to, which does not exist yet. It captures
    // this pointer by reference, and the pointer must be set before the first run.
    PeopleImport* importer = nullptr;
    bool stoppingSeen = false;
    PeopleImport import(
        [&, script](QString body) {
          if (body == QLatin1String(c.stopWhileSending)) {
            importer->stop();
            stoppingSeen = importer->stopping();
          }
          return answer(script, std::move(body));
        },
        [script](QString body) { return lookUp(script, std::move(body)); });
    importer = &import;
    import.setBodies(batch({"a", "b", "c", "d"}));
    const auto first = test::await(import.run());
    ASSERT_TRUE(first);
    // A stop during "d" holds nothing back, so that run counts as complete and is not reported as
    // cancelled.
    EXPECT_EQ(*first, !c.cancelled);
    EXPECT_TRUE(stoppingSeen);
    EXPECT_EQ(states(import), c.afterStop);
    EXPECT_EQ(import.cancelled(), c.cancelled);
    EXPECT_FALSE(import.running());
    // A stop is kept apart from a failure: the run ends early with no error to show.
    EXPECT_FALSE(import.failure());
    script->sent.clear();
    ASSERT_TRUE(test::await(import.run()));
    // created() covers the rows of both runs: two from before the stop and two from the resume in
    // the first case.
    EXPECT_EQ(import.created(), 4);
    EXPECT_FALSE(import.cancelled());
    EXPECT_EQ(script->sent, c.resumeSent);
  }
}

}  // namespace
}  // namespace ovk::admin
