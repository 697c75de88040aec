/*
 * Tests how a ReplyRule steers service::fetch and service::fetchList, from the server's raw reply
 * to the value or ErrorModel handed back. Rows pair a scripted reply with a rule, and describe()
 * turns the outcome into a short text to compare. The tests take the rule's settings in turn: the
 * form in which an error body is kept, which statuses keep their code, whether a body may be
 * missing, and what is reported to the console. The last one runs the same list replies on and off
 * the interface thread and expects the same outcome.
 */
#include "core/services/service_support.h"
#include "support/school_test_session.h"
#include "support/scripted_rows.h"
#include "support/session_fixture.h"

#include <QThread>

#include <gtest/gtest.h>

#include <set>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

// "ok <body>" for a success, else "<code> <errors>", the errors as "json",
// "text:<text>", "failure" or "none".
QString describe(const ResultError<json::Json>& result) {
  if (result.succeeded()) return QStringLiteral("ok ") + QString::fromStdString(result.value().dump());
  const ErrorModel& e = result.error();
  // The checks run in this order and a later match replaces an earlier one, so a failure is shown
  // before text, and text before JSON.
  QString errors = QStringLiteral("none");
  if (e.errorsJson()) errors = QStringLiteral("json");
  if (e.errorsText()) errors = QStringLiteral("text:") + *e.errorsText();
  if (e.failure()) errors = QStringLiteral("failure");
  // A model without a code shows as 0.
  return QString::number(e.code.value_or(0)) + u' ' + errors;
}

// Changes this one setting and leaves the rest at their defaults, so a difference between rows
// comes from the error body alone.
service::ReplyRule withErrorBody(service::ErrorBody errorBody) {
  service::ReplyRule rule;
  rule.errorBody = errorBody;
  return rule;
}

class ReplyRuleTest : public test::SessionTest {
 protected:
  QString fetch(Reply reply, service::ReplyRule rule) {
    server.script("GET", "/api/r", std::move(reply), 1);
    // Hands the parsed body back untouched, so the test sees just what the rule let through to a
    // reader.
    const auto identity = [](const json::Json& body) { return body; };
    auto task = service::fetch<json::Json>(http::HttpRequest::get(QStringLiteral("/api/r")), std::move(rule),
                                           identity);
    return describe(test::await(std::move(task)).value());
  }
};

// The same 401 with html shows the difference: JsonOrText keeps the page as text and the code 401,
// while Json cannot parse it and ends in 10061 with a failure, losing the status. Text keeps even
// a JSON body as raw text. A 500 becomes 10061 in either case, but its body is still kept.
TEST_F(ReplyRuleTest, ErrorBodyDecidesTheErrorsOfARefusedStatus) {
  using service::ErrorBody;
  struct Case {
    ErrorBody errorBody;
    Reply reply;
    const char* model;
  } cases[] = {
      {ErrorBody::JsonOrText, Reply::text(401, "<b>no</b>", "text/html"), "401 text:<b>no</b>"},
      {ErrorBody::JsonOrText, Reply::json(500, R"({"m":1})"), "10061 json"},
      {ErrorBody::JsonOrText, Reply::json(422, R"({"errors":{}})"), "422 json"},
      {ErrorBody::JsonOrText, Reply::json(201, "{}"), "10061 json"},  // only 200 is accepted
      {ErrorBody::Json, Reply::text(401, "<b>no</b>", "text/html"), "10061 failure"},
      {ErrorBody::Json, Reply::json(422, R"({"errors":{}})"), "422 json"},
      {ErrorBody::Text, Reply::json(422, R"({"a":1})"), R"(422 text:{"a":1})"},
      {ErrorBody::Text, Reply::text(500, ""), "10061 text:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(fetch(c.reply, withErrorBody(c.errorBody)), QString::fromUtf8(c.model));
  }
  // The same status is refused in the table above; accepting(200, 201) alone turns it into a
  // success.
  EXPECT_EQ(fetch(Reply::json(201, R"({"a":1})"), service::ReplyRule().accepting(200, 201)),
            QStringLiteral(R"(ok {"a":1})"));
}

TEST_F(ReplyRuleTest, KeptCodesStayTheModelsCode) {
  service::ReplyRule rule;
  // A 403 is not listed and falls to 10061, whereas 401 keeps its code without being listed.
  rule.keepsCode = {409, 429};
  struct Case {
    int status;
    const char* model;
  } cases[] = {{409, "409 json"}, {429, "429 json"}, {403, "10061 json"}, {401, "401 json"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(fetch(Reply::json(c.status, "{}"), rule), QString::fromUtf8(c.model));
  }
}

TEST_F(ReplyRuleTest, OptionalBodyReachesTheReaderAsNull) {
  // With this set, an accepted reply whose body is empty or not JSON counts as a success and the
  // reader gets null. Under the default rule the same empty body fails with 10061. A body that
  // does parse is passed on as usual.
  service::ReplyRule optional;
  optional.bodyOptional = true;
  struct Case {
    Reply reply;
    bool bodyOptional;
    const char* model;
  } cases[] = {
      {Reply::json(200, ""), true, "ok null"},
      {Reply::text(200, "<html>", "text/html"), true, "ok null"},
      {Reply::json(200, R"({"a":1})"), true, R"(ok {"a":1})"},
      {Reply::json(500, "<html>"), true, "10061 text:<html>"},  // refused statuses read as ever
      {Reply::json(200, ""), false, "10061 failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(fetch(c.reply, c.bodyOptional ? optional : service::ReplyRule()), QString::fromUtf8(c.model));
  }
}

// A reported failure goes to the console once, whole; the model keeps the
// words of its code (or the reply's message, where the rule tells it), never
// the status, the address, the body or the failure's own text.
TEST_F(ReplyRuleTest, ReportedFailuresGoToTheConsoleAndTheModelKeepsItsWords) {
  service::ReplyRule rule;
  rule.reportAs = QStringLiteral("Probe");
  // Copied after reportAs is set, so the two rules differ only in whether the reply's message is
  // told. The two "Gateway down" rows rely on that.
  service::ReplyRule telling = rule;
  telling.tellsReplyMessage = true;
  const QString url = QString::fromStdString(server.baseUrl()) + QStringLiteral("/api/r");
  const QString unhandled = QStringLiteral("Something went wrong, please try again later.");
  Reply drop;
  drop.fault = Reply::Fault::DropConnection;
  // The rows point at the two rules above, which must outlive the table. A 200 that is not JSON is
  // reported as "no HTTP response", the same wording as for a dropped connection, but keeps the
  // code 10061 instead of 10057.
  struct Case {
    const char* name;
    Reply reply;
    const service::ReplyRule* rule;
    int code;
    QString message;
    QString line;  // its start
  } cases[] = {
      {"refused", Reply::text(503, "down"), &telling, 10061, unhandled,
       QStringLiteral("Probe HTTP 503 ") + url + QStringLiteral(": ")},
      {"refused with a message, told", Reply::json(500, R"({"message":"Gateway down"})"), &telling, 10061,
       QStringLiteral("Gateway down"), QStringLiteral("Probe HTTP 500 ") + url + QStringLiteral(": {")},
      {"refused with a message, not told", Reply::json(500, R"({"message":"Gateway down"})"), &rule, 10061,
       unhandled, QStringLiteral("Probe HTTP 500 ") + url},
      {"not JSON", Reply::text(200, "<html>", "text/html"), &telling, 10061, unhandled,
       QStringLiteral("Probe error (no HTTP response): ")},
      {"dropped", drop, &telling, 10057, QStringLiteral("Unable to connect to Server."),
       QStringLiteral("Probe error (no HTTP response): ")},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    server.script("GET", "/api/r", c.reply);
    // Made anew in each row and before the fetch starts, so the single line asserted below is the
    // one this fetch reports.
    test::ConsoleCapture console;
    const auto identity = [](const json::Json& body) { return body; };
    auto task =
        service::fetch<json::Json>(http::HttpRequest::get(QStringLiteral("/api/r")), *c.rule, identity);
    const ResultError<json::Json> result = test::await(std::move(task)).value();
    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
    // Fatal, because the next line takes the first entry.
    ASSERT_EQ(test::ConsoleCapture::lines().size(), 1);
    const QString line = test::ConsoleCapture::lines()[0];
    EXPECT_TRUE(line.startsWith(c.line)) << line.toStdString();
    EXPECT_GT(line.size(), c.line.size()) << "the line carries the body or the failure's text";
  });
}

// A list as long as the server makes it is read on a worker thread, and
// reads there as it would on the interface thread: the same items, the same
// failure models, a reader's ParseError included.
TEST_F(ReplyRuleTest, ALongListReadsOffTheInterfaceThreadAsOnIt) {
  // When "items" appears twice the last one counts, even if it is null: the first list's id 7,
  // which the reader would refuse, does no harm once a later list replaces it. Text that breaks
  // off after good items fails as a whole, and a list nested under "page" is not found, which
  // gives an empty success.
  struct Case {
    const char* name;
    Reply reply;
    const char* result;
  } cases[] = {
      {"items in order, others skipped", Reply::json(200, R"({"items":[{"id":"b"},3,{"id":"a"}]})"),
       "ok b,a"},
      {"no list", Reply::json(200, "{}"), "ok "},
      {"no list but an object", Reply::json(200, R"({"items":{"id":"a"}})"), "10061 failure"},
      {"no JSON", Reply::text(200, "<html>", "text/html"), "10061 failure"},
      {"an item the reader refuses", Reply::json(200, R"({"items":[{"id":"a"},{"id":7}]})"), "10061 failure"},
      // The list is read as its text comes, yet the reply still counts as a whole.
      {"a later list in its place", Reply::json(200, R"({"items":[{"id":7}],"items":[{"id":"a"}]})"), "ok a"},
      {"a later null in its place", Reply::json(200, R"({"items":[{"id":"a"}],"items":null})"), "ok "},
      {"text cut after the items", Reply::json(200, R"({"items":[{"id":"a"},{"id":7}],)"), "10061 failure"},
      {"a list under another object", Reply::json(200, R"({"page":{"items":[{"id":"a"}]}})"), "ok "},
      {"refused", Reply::json(500, R"({"m":1})"), "10061 json"},
  };
  for (const auto& c : cases) {
    // Both ways of reading are held to the same expected text, so they cannot drift apart
    // unnoticed.
    for (const bool offThread : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (offThread ? " off the interface thread" : " on it"));
      server.clearScripts();
      server.script("GET", "/api/r", c.reply);
      // Collects the threads on which the reader ran. The worker may write to it while the test
      // waits, so it is looked at only after await has returned.
      std::set<QThread*> readOn;
      const auto id = [&readOn](const json::Json& item) {
        readOn.insert(QThread::currentThread());
        // A missing id becomes an empty string, but the number 7 is refused, which is how a row
        // gets a reader's failure.
        return json::text(item, "id").value_or(QString());
      };
      // The rule alone decides where the list is read; request, key and reader are the same both
      // times.
      auto task = service::fetchList<QString>(http::HttpRequest::get(QStringLiteral("/api/r")), "items", id,
                                              offThread ? service::longListRule() : service::ReplyRule());
      const ResultError<std::vector<QString>> result = test::await(std::move(task)).value();
      if (result.succeeded()) {
        QStringList ids;
        for (const QString& one : result.value()) ids << one;
        EXPECT_EQ(QStringLiteral("ok ") + ids.join(u','), QString::fromUtf8(c.result));
      } else {
        // failed() carries the error over without the list type, which lets describe() take it.
        EXPECT_EQ(describe(result.failed()), QString::fromUtf8(c.result));
      }
      // Rows in which no item reached the reader leave the set empty, so they say nothing about
      // threads; the others must have read on the interface thread exactly when offThread is
      // false.
      for (QThread* thread : readOn) EXPECT_EQ(thread == QThread::currentThread(), !offThread);
    }
  }
}

}  // namespace
}  // namespace ovk
