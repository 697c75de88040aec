/*
 * Drives ProfileService against the fixture's server and checks both ends of an exchange: the
 * request that goes out and the value or error that comes back. The functions at the top wrap one
 * service call apiece in a Call, a deferred coroutine that flattens the typed result to a short
 * string, so a table row can hold a call next to its expected text. One test plays its rows in
 * order against the signed-in demo; another scripts a reply per row to reach odd bodies and
 * statuses. The rest cover the body of the qualifications request, what goes out without a usable
 * token, and what reaches the Qt log.
 */
#include "core/services/profile_service.h"

#include "support/learning_fixture.h"
#include "support/scripted_rows.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

using test::boolOutcome;
using test::Call;
using test::listOutcome;
using test::outcome;

// Flattens a card so that the text shows which optional parts are present. With a PIN, a program,
// one lesson of three and a subscription it reads "Amani# Upper Primary 1/3 paid"; a part that is
// absent adds nothing, not even its space.
QString card(const ProfileCard& c) {
  QString out = c.profile.name + (c.profile.hasPin ? QStringLiteral("#") : QString());
  if (c.program) out += u' ' + c.program->name;
  if (c.progress)
    out += u' ' + QString::number(c.progress->completedLessons) + u'/' +
           QString::number(c.progress->totalLessons);
  // Only the presence of a subscription counts here; none of its fields is read.
  if (c.subscription) out += QStringLiteral(" paid");
  return out;
}

// Building the Call sends nothing. The coroutine starts when the test runs it, so a whole table
// can be set up before the first request goes out.
Call cards() {
  return []() -> QCoro::Task<QString> {
    // Declared inside the coroutine, the service lives in its frame and so outlasts the co_await
    // below.
    const ProfileService s;
    const auto r = co_await s.getCards();
    co_return listOutcome(r, card);
  };
}

// The lambda keeps the pointer and not the text, which works because callers pass string literals.
// Captures belong to the lambda object and not to the coroutine frame, so the Call itself must
// stay alive until its run is over; the rows and arrays below see to that.
Call create(const char* name) {
  return [name]() -> QCoro::Task<QString> {
    const ProfileService s;
    const auto r = co_await s.createProfile(QString::fromUtf8(name));
    // A profile with neither id nor name comes out as a bare ":", which is what the row for a
    // missing profile expects.
    co_return outcome(r, [](const ProfileSummary& p) -> QString { return p.id + u':' + p.name; });
  };
}

Call select(const char* profileId) {
  return [profileId]() -> QCoro::Task<QString> {
    const ProfileService s;
    const auto r = co_await s.selectProfile(QString::fromUtf8(profileId));
    // Twelve characters are just enough for "profile-p-2-", so the rest of the demo's token may
    // vary. A shorter token such as "12345" comes through whole.
    co_return outcome(r, [](const QString& token) -> QString { return token.left(12); });
  };
}

// The current PIN has three states that must stay apart up to the service call: nullopt for none
// given, "" for one given but empty, and a real PIN.
Call setPin(const char* pin, const char* profileId, std::optional<const char*> current = std::nullopt) {
  return [pin, profileId, current]() -> QCoro::Task<QString> {
    const ProfileService s;
    std::optional<QString> currentPin;
    if (current) currentPin = QString::fromUtf8(*current);
    const auto r = co_await s.setPin(QString::fromUtf8(pin), QString::fromUtf8(profileId), currentPin);
    co_return boolOutcome(r);
  };
}

// A failure also shows the attempts left that the reply carries.
Call verify(const char* pin, const char* profileId) {
  return [pin, profileId]() -> QCoro::Task<QString> {
    const ProfileService s;
    const auto r = co_await s.verifyPin(QString::fromUtf8(pin), QString::fromUtf8(profileId));
    QString out = boolOutcome(r);
    // The error is asked for only after a failure, and errorsJson() may give null when the reply
    // held no JSON. The pointer refers into r, which lives until the coroutine returns.
    const nlohmann::ordered_json* body = r.succeeded() ? nullptr : r.error().errorsJson();
    if (body && body->is_object() && body->contains("attempts_remaining"))
      out += QStringLiteral(" attempts ") + QString::fromStdString((*body)["attempts_remaining"].dump());
    co_return out;
  };
}

// The current PIN comes first and the profile id second. Both are plain strings, so swapping them
// would still compile and only show up in the path and body of the request.
Call removePin(const char* current, const char* profileId) {
  return [current, profileId]() -> QCoro::Task<QString> {
    const ProfileService s;
    const auto r = co_await s.removePin(QString::fromUtf8(current), QString::fromUtf8(profileId));
    co_return boolOutcome(r);
  };
}

// The second value is sent as program_code, the fourth as certification_code and the fifth as
// education_track_code; the qualifications row below spells out that body.
ProgramOption upperPrimary() {
  return {QStringLiteral("1"), QStringLiteral("UPPER-PRIMARY"), QStringLiteral("Upper Primary"),
          QStringLiteral("PRIMARY"), QStringLiteral("CBC")};
}

// The program is captured by value, so a row may pass a temporary. On success the text is the id
// of the qualification that the service picked from the reply.
Call qualify(const char* profileId, ProgramOption program) {
  return [profileId, program]() -> QCoro::Task<QString> {
    const ProfileService s;
    const auto r = co_await s.setQualifications(QString::fromUtf8(profileId), program);
    co_return outcome(r, [](const QString& id) -> QString { return id; });
  };
}

using ProfileServiceTest = test::LearningServiceTest;

// In order: the demo's state carries from one row to the next.
TEST_F(ProfileServiceTest, RequestsAndDemoReplies) {
  // Has to come before the rows: the loop dereferences the stored access token, so one must be in
  // the store by then.
  signInDemo();
  // The rows on p-2 form one story: the PIN is set to 4321, a change with an empty current PIN is
  // refused, the change to 5678 goes through with the right one, a wrong PIN costs an attempt, and
  // the PIN is removed again. Zawadi is created as p-5 in the second row, which is why verifying a
  // PIN there gives 409 and why the later cards row has a fourth entry. Moving or dropping a row
  // changes what the later ones see.
  struct Case {
    const char* method;
    const char* path;
    const char* body;
    Call call;
    const char* result;
  } cases[] = {
      {"GET", "/api/profiles/cards", "", cards(),
       "Amani# Upper Primary 1/3 paid,Baraka Upper Primary 0/3,Chiku# Upper Primary 0/3 paid"},
      {"POST", "/api/profiles", R"({"name":"Zawadi"})", create("Zawadi"), "p-5:Zawadi"},
      {"POST", "/api/profiles/select", R"({"profile_id":"p-2"})", select("p-2"), "profile-p-2-"},
      {"POST", "/api/profiles/p-2/pin", R"({"pin":"4321"})", setPin("4321", "p-2"), "true"},
      // An empty current PIN is left out, and the demo wants one to change a PIN.
      {"POST", "/api/profiles/p-2/pin", R"({"pin":"5678"})", setPin("5678", "p-2", ""), "error 422"},
      {"POST", "/api/profiles/p-2/pin", R"({"pin":"5678","current_pin":"4321"})",
       setPin("5678", "p-2", "4321"), "true"},
      {"POST", "/api/profiles/p-2/verify-pin", R"({"pin":"0000"})", verify("0000", "p-2"),
       "error 401 attempts 4"},
      {"POST", "/api/profiles/p-2/verify-pin", R"({"pin":"5678"})", verify("5678", "p-2"), "true"},
      {"POST", "/api/profiles/p-5/verify-pin", R"({"pin":"1111"})", verify("1111", "p-5"), "error 409"},
      {"DELETE", "/api/profiles/p-2/pin", R"({"current_pin":"5678"})", removePin("5678", "p-2"), "true"},
      {"POST", "/api/profiles/p-2/qualifications",
       R"({"education_track_code":"CBC","certification_code":"PRIMARY","program_code":"UPPER-PRIMARY"})",
       qualify("p-2", upperPrimary()), "pq-2"},
      {"GET", "/api/profiles/cards", "", cards(),
       "Amani# Upper Primary 1/3 paid,Baraka Upper Primary 0/3,Chiku# Upper Primary 0/3 paid,Zawadi Upper "
       "Primary 0/3"},
      // A hostile id stays inside its segment.
      {"POST", "/api/profiles/p-1%2F..%2Fp-2/verify-pin", R"({"pin":"1234"})", verify("1234", "p-1/../p-2"),
       "error 10061"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
    // A refused PIN asks whether the session lives, which renews the token.
    const std::string token = nlohmann::ordered_json::parse(stored("access_token")->toStdString())
                                  .value("access_token", std::string());
    // Drops what earlier rows sent, so that the count of one below covers this row alone.
    server.clearRequests();
    EXPECT_EQ(run(c.call), QString::fromUtf8(c.result));
    // The row with the wrong PIN 0000 may cause a refresh besides its own request; leaving
    // refreshes out lets the same count hold for that row too.
    const auto sent = requestsBesidesRefresh();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, c.method);
    // The path is compared in its encoded form: the slashes of "p-1/../p-2" have to arrive as %2F,
    // or the id would span several segments.
    EXPECT_EQ(sent[0].path, c.path);
    EXPECT_EQ(sent[0].query, "");
    // Compared as exact text, so the order of the keys is part of the check as well as their
    // values.
    EXPECT_EQ(sent[0].body, c.body);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token);
  }
}

// Statuses map to codes by call: for verifying a PIN, 401, 409, 422 and 429 keep their own code,
// while 403 becomes 10061, the code that unusable bodies get too. A dropped connection gives 10057
// instead.
TEST_F(ProfileServiceTest, ReadsRepliesAndFailures) {
  // Without a token most of these calls would fail before sending, and the scripted replies would
  // go unread.
  storeToken(QStringLiteral("tok-1"));
  const std::string qualifications = "/api/profiles/p1/qualifications";
  // The code "P" is what the qualification rows match on. The entry whose program_code is "P" wins
  // even when it comes second, giving "b"; with no match the first entry is taken, and its numeric
  // id 7 reads as "7". If that first entry is not an object the call fails, although a later one
  // has an id. An empty id fails just as a missing one does.
  const ProgramOption p{QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("Prog"), {}, {}};
  // In the first row the text "true" for has_pin does not count as a PIN, so the first card is "A"
  // without "#". The 3 and the null are skipped, but the object with a null profile still gives an
  // empty card, and the two join to "A,".
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    dev::Reply reply;
    Call call;
    const char* result;
  } cases[] = {
      {"cards: items that are not objects skipped",
       "GET",
       "/api/profiles/cards",
       {200, R"({"cards":[{"profile":{"id":1,"name":"A","has_pin":"true"}},3,null,{"profile":null}]})"},
       cards(),
       "A,"},
      {"cards that are an object",
       "GET",
       "/api/profiles/cards",
       {200, R"({"cards":{"x":1}})"},
       cards(),
       "error 10061"},
      {"card profile of the wrong kind",
       "GET",
       "/api/profiles/cards",
       {200, R"({"cards":[{"profile":[]}]})"},
       cards(),
       "error 10061"},
      {"cards 401",
       "GET",
       "/api/profiles/cards",
       {401, R"({"message":"Unauthenticated."})"},
       cards(),
       "error 401"},
      {"cards over a dropped connection",
       "GET",
       "/api/profiles/cards",
       {.fault = dev::Reply::Fault::DropConnection},
       cards(),
       "error 10057"},
      {"created profile missing", "POST", "/api/profiles", {201, R"({})"}, create("A"), ":"},
      {"create 422",
       "POST",
       "/api/profiles",
       {422, R"({"errors":{"name":["required"]}})"},
       create(""),
       "error 422"},
      {"select: token as a number",
       "POST",
       "/api/profiles/select",
       {200, R"({"token":12345})"},
       select("p1"),
       "12345"},
      {"select: empty token",
       "POST",
       "/api/profiles/select",
       {200, R"({"token":""})"},
       select("p1"),
       "error 10061: Missing token in response"},
      {"select: no token",
       "POST",
       "/api/profiles/select",
       {200, R"({})"},
       select("p1"),
       "error 10061: Missing token in response"},
      {"verify 409",
       "POST",
       "/api/profiles/p1/verify-pin",
       {409, R"({"message":"No PIN"})"},
       verify("1", "p1"),
       "error 409"},
      {"verify 429",
       "POST",
       "/api/profiles/p1/verify-pin",
       {429, R"({"retry_after":60})"},
       verify("1", "p1"),
       "error 429"},
      {"verify 403", "POST", "/api/profiles/p1/verify-pin", {403, R"({})"}, verify("1", "p1"), "error 10061"},
      {"verify 401 keeps the body",
       "POST",
       "/api/profiles/p1/verify-pin",
       {401, R"({"attempts_remaining":2})"},
       verify("1", "p1"),
       "error 401 attempts 2"},
      {"verify 422",
       "POST",
       "/api/profiles/p1/verify-pin",
       {422, R"({"errors":{"pin":["4 digits"]}})"},
       verify("1", "p1"),
       "error 422"},
      {"set PIN 201", "POST", "/api/profiles/p1/pin", {201, R"({})"}, setPin("1234", "p1"), "true"},
      {"set PIN 500",
       "POST",
       "/api/profiles/p1/pin",
       {500, "<html/>", "text/html"},
       setPin("1234", "p1"),
       "error 10061: <html/>"},
      {"remove PIN 204", "DELETE", "/api/profiles/p1/pin", {204, ""}, removePin("1234", "p1"), "true"},
      {"remove PIN 201 fails",
       "DELETE",
       "/api/profiles/p1/pin",
       {201, R"({})"},
       removePin("1234", "p1"),
       "error 10061"},
      {"qualification of the programme sent",
       "POST",
       qualifications,
       {201, R"({"qualifications":[{"id":"a","program_code":"X"},{"id":"b","program_code":"P"}]})"},
       qualify("p1", p),
       "b"},
      {"no match: the first",
       "POST",
       qualifications,
       {200, R"({"qualifications":[{"id":7,"program_code":"X"},{"id":"c"}]})"},
       qualify("p1", p),
       "7"},
      {"no match and the first is no object",
       "POST",
       qualifications,
       {200, R"({"qualifications":["x",{"id":"d","program_code":"X"}]})"},
       qualify("p1", p),
       "error 10061: Qualification id missing in response"},
      {"empty id",
       "POST",
       qualifications,
       {200, R"({"qualifications":[{"id":"","program_code":"P"}]})"},
       qualify("p1", p),
       "error 10061: Qualification id missing in response"},
      {"no qualifications",
       "POST",
       qualifications,
       {200, R"({"qualifications":[]})"},
       qualify("p1", p),
       "error 10061: Qualification id missing in response"},
      {"qualifications that are an object",
       "POST",
       qualifications,
       {200, R"({"qualifications":{}})"},
       qualify("p1", p),
       "error 10061"},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    // The reply is tied to this method and path, so a call that went elsewhere would not receive
    // it and its row would fail.
    server.script(c.method, c.path, c.reply);
    EXPECT_EQ(run(c.call), QString::fromUtf8(c.result));
  });
}

TEST_F(ProfileServiceTest, QualificationBodyLeavesOutOnlyAbsentCodes) {
  storeToken(QStringLiteral("tok-1"));
  // The entry has no program_code, so it matches no program and its id "q" comes back as the first
  // in the list. The script serves both rows.
  server.script("POST", "/api/profiles/p1/qualifications",
                dev::Reply{201, R"({"qualifications":[{"id":"q"}]})"});
  // QString() is an empty value inside a filled optional, while {} leaves the optional empty. The
  // first is sent as "certification_code":"" and the second drops its key.
  struct Case {
    std::optional<QString> certification, track;
    const char* body;
  } cases[] = {
      {{}, {}, R"({"program_code":"P"})"},
      {QString(), {}, R"({"certification_code":"","program_code":"P"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const ProgramOption option{QStringLiteral("1"), QStringLiteral("P"), QString(), c.certification, c.track};
    EXPECT_EQ(run(qualify("p1", option)), QStringLiteral("q"));
    // Both rows post to the same path and the list is not cleared between them, so the newest
    // request is the one to compare.
    EXPECT_EQ(server.lastRequest("/api/profiles/p1/qualifications")->body, c.body);
  }
}

// The same text "error 401" has two sources here. Guarded calls fail on their own before anything
// is sent, with no token and with an empty one; creating and selecting do so only with no token,
// and with an empty one they pass on the server's 401.
TEST_F(ProfileServiceTest, TokenRules) {
  const Call guarded[] = {cards(), setPin("1234", "p1"), verify("1234", "p1"), removePin("1234", "p1"),
                          qualify("p1", upperPrimary())};
  const Call sentWithAnyToken[] = {create("A"), select("p1")};
  // No token at all: nothing is sent.
  for (const auto& call : guarded) EXPECT_EQ(run(call), QStringLiteral("error 401"));
  for (const auto& call : sentWithAnyToken) EXPECT_EQ(run(call), QStringLiteral("error 401"));
  EXPECT_TRUE(server.requests().empty());

  // An empty token: only creating and selecting go out, and the server decides.
  storeToken(QString());
  for (const auto& call : guarded) EXPECT_EQ(run(call), QStringLiteral("error 401"));
  // Has to be checked before the second group runs, since its requests land in the same list.
  EXPECT_TRUE(server.requests().empty());
  for (const auto& call : sentWithAnyToken) EXPECT_EQ(run(call), QStringLiteral("error 401"));
  const auto sent = server.requests();
  // The list is unfiltered, so two means one request per call and no refresh after the 401.
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& r : sent) {
    const auto auth = r.header("Authorization");
    ASSERT_TRUE(auth);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. What follows "Bearer" is left open, as the token is empty.
    EXPECT_EQ(auth->rfind("Bearer", 0), 0u);
  }
}

// At namespace scope because a Qt message handler is a plain function pointer: the lambda that
// fills this list cannot capture a local one.
QStringList logged;

TEST_F(ProfileServiceTest, PinsNeverReachTheLog) {
  storeToken(QStringLiteral("tok-1"));
  logged.clear();
  // From here until the old handler is put back, log lines are collected instead of printed.
  const auto previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& line) { logged << line; });
  dev::Reply dropped;
  dropped.fault = dev::Reply::Fault::DropConnection;
  const dev::Reply replies[] = {dropped, dev::Reply::text(500, "<html/>", "text/html"),
                                dev::Reply::json(422, R"({"errors":{"pin":["bad"]}})")};
  for (const auto& reply : replies) {
    // Takes away the previous round's scripts, so that the three calls meet the new reply.
    server.clearScripts();
    server.script("POST", "/api/profiles/p1/pin", reply);
    server.script("POST", "/api/profiles/p1/verify-pin", reply);
    server.script("DELETE", "/api/profiles/p1/pin", reply);
    // The results are dropped on purpose: only the log matters here. The new and the current PIN
    // differ, so the check below can look for either.
    run(setPin("9876", "p1", "8765"));
    run(verify("9876", "p1"));
    run(removePin("8765", "p1"));
  }
  // Put back before the checks, so that the loop walks a list that is no longer being added to.
  qInstallMessageHandler(previous);
  for (const QString& line : logged) {
    EXPECT_FALSE(line.contains(QStringLiteral("9876")) || line.contains(QStringLiteral("8765")))
        << line.toStdString();
  }
}

}  // namespace
}  // namespace ovk
