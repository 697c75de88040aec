/*
 * Feeds pairs of a status code and a failure value to ErrorHelper and compares the resulting
 * ErrorModel with fixed texts. The code and the kind of failure together choose the model, while
 * the failure itself travels along in errors. A second step, withReplyMessage, works on a finished
 * model and may swap its message for words found in the JSON body it carries. The tests follow
 * that order: mapping, then the kept body, then the message shown.
 */
#include "core/errors/error_helper.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using json = nlohmann::ordered_json;

// An empty code stands for a failure that came without a status. The expected code can differ from
// the one given: 500 with a connection failure becomes 10057, while 500 with a JSON body becomes
// 10061.
struct Case {
  const char* name;
  std::optional<int> code;
  ErrorData errors;
  int expectedCode;
  const char* expectedTitle;
  const char* expectedMessage;
  const char* expectedType;
};

// One cause, one text: the failure's own words (a refused or lost
// connection, a decoder's complaint) never become the message.
TEST(ErrorHelper, MapsCodesAndFailuresToModels) {
  const json body = json::parse(R"({"message":"nope"})");
  const char* unhandled = "Something went wrong, please try again later.";
  // The rows pin precedence. 401, 10061 and 10063 hold whatever failure comes with them, but 500
  // gives way to a connection failure. 10057 and 10060 are reached through a matching failure;
  // passed as bare codes they end as 10061.
  const Case cases[] = {
      {"401 wins over a socket failure", 401, Failure::connection(QStringLiteral("refused")), 401,
       "Unauthenticated", "Unauthenticated", "danger"},
      {"422 is help", 422, body, 422, "Form validation error!", "Form validation error!", "help"},
      {"500 with a socket failure", 500, Failure::connection(QStringLiteral("lost")), 10057,
       "Server connection failed.", "Unable to connect to Server.", "danger"},
      {"no code, connection refused", std::nullopt, Failure::connection(QStringLiteral("Connection refused")),
       10057, "Server connection failed.", "Unable to connect to Server.", "danger"},
      {"500 with a body", 500, body, 10061, "An error has occurred.", unhandled, "danger"},
      {"404 with a body", 404, body, 10061, "An error has occurred.", unhandled, "danger"},
      {"10057 given directly without a failure", 10057, QStringLiteral("x"), 10061, "An error has occurred.",
       unhandled, "danger"},
      {"10060 given directly without a failure", 10060, std::monostate{}, 10061, "An error has occurred.",
       unhandled, "danger"},
      {"no code, time-out", std::nullopt, Failure::timeout(QStringLiteral("t")), 10060, "Request timed out.",
       "Server took too long to respond.", "danger"},
      {"no code, format failure", std::nullopt, Failure::format(QStringLiteral("malformed JSON: x")), 10061,
       "An error has occurred.", unhandled, "danger"},
      {"no code, text", std::nullopt, QStringLiteral("Malformed /me response"), 10061,
       "An error has occurred.", unhandled, "danger"},
      {"10061 wins over a time-out", 10061, Failure::timeout(QStringLiteral("t")), 10061,
       "An error has occurred.", unhandled, "danger"},
      {"10062 empty file", 10062, std::monostate{}, 10062, "File cannot be empty.",
       "File provided is either empty or does not meet minimum data requirements.", "danger"},
      {"10063 pdf", 10063, Failure::connection(QStringLiteral("c")), 10063, "Unhandled PDF Exception.",
       "Unhandled PDF Exception.", "danger"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ErrorModel m = ErrorHelper(c.code, c.errors).message();
    EXPECT_EQ(m.code, c.expectedCode);
    EXPECT_EQ(m.title, QString::fromLatin1(c.expectedTitle));
    EXPECT_EQ(m.message, QString::fromLatin1(c.expectedMessage));
    EXPECT_EQ(m.duration, 10);
    // Stops the test before an empty optional is dereferenced on the next line.
    ASSERT_TRUE(m.type.has_value());
    EXPECT_EQ(m.type->name, QString::fromLatin1(c.expectedType));
    // Compares which alternative the variant holds, not its contents; the body's contents are
    // compared in the next test.
    EXPECT_EQ(m.errors.index(), c.errors.index()) << "errors are kept as given";
  }
}

TEST(ErrorHelper, KeepsTheDecodedBodyAndGivesFreshModels) {
  const json body = json::parse(R"({"errors":{"email":["taken"]}})");
  // status() gives the model directly, where the constructor form needs a call to message().
  const ErrorModel m = ErrorHelper::status(422, body);
  ASSERT_NE(m.errorsJson(), nullptr);
  EXPECT_EQ(*m.errorsJson(), body);

  // Both models exist before the first is altered, so the checks on b show that the two share no
  // state.
  ErrorModel a = ErrorMessagesEn::e401();
  const ErrorModel b = ErrorMessagesEn::e401();
  a.errors = QStringLiteral("changed");
  a.title = QStringLiteral("other");
  EXPECT_EQ(b.title, QStringLiteral("Unauthenticated"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(b.errors));
  EXPECT_EQ(ErrorMessagesEn::socketException().message, QStringLiteral("Unable to connect to Server."));
  EXPECT_EQ(ErrorMessagesEn::emptyFile().message,
            QStringLiteral("File provided is either empty or does not meet minimum data requirements."));
}

// The reply's own words replace the fixed message; the title stays.
TEST(ErrorHelper, TheReplysMessageWhereItGivesOne) {
  // The reply's message comes first if it is non-empty text, then the first usable entry under
  // errors: with "a":[] and "b":"plain" the empty list is passed over and "plain" is shown. A
  // message that is a list, a body that is no object and a plain text all leave the fixed message.
  struct Case {
    const char* body;  // nullptr: a text, not JSON
    bool ended;
    const char* message;
  } cases[] = {
      {R"({"message":"The current PIN is incorrect.","errors":{"current_pin":["wrong"]}})", false,
       "The current PIN is incorrect."},
      {R"({"message":"","errors":{"name":["taken"]}})", false, "taken"},
      {R"({"errors":{"a":[],"b":"plain"}})", false, "plain"},
      {R"({"message":["list"]})", false, "Form validation error!"},
      {R"(["not an object"])", false, "Form validation error!"},
      {nullptr, false, "Form validation error!"},
      {R"({"message":"Unauthenticated."})", true, "Form validation error!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body ? c.body : "text");
    // The plain text "oops" goes through the constructor, since there is no JSON to parse for that
    // row.
    ErrorModel model = c.body ? ErrorHelper::status(422, nlohmann::ordered_json::parse(c.body))
                              : ErrorHelper(422, QStringLiteral("oops")).message();
    // Has to be set before withReplyMessage runs: with it on, the reply's "Unauthenticated." is
    // ignored and the fixed message stays.
    model.sessionEnded = c.ended;
    const ErrorModel shown = model.withReplyMessage();
    EXPECT_EQ(shown.title, QStringLiteral("Form validation error!"));
    EXPECT_EQ(shown.message, QString::fromUtf8(c.message));
    EXPECT_EQ(shown.code, 422);
  }
}

}  // namespace
}  // namespace ovk
