/*
 * Runs the authentication service against a local demo server and an in-memory secret store,
 * checking both what is sent and what is kept. A sign-in posts the credentials, checks the reply
 * and stores the user and the token; later calls read that token back from the store, so most
 * tests sign in first. Scripted replies and a store that fails on chosen keys show how errors
 * become codes and that no half-kept session remains. Sign-out and the offline cache do part of
 * their work in the background, so those tests wait before looking at the outcome.
 */
#include "core/services/auth_service.h"

#include "core/providers/auth_provider.h"
#include "support/answers.h"
#include "support/school_test_session.h"
#include "support/scripted_rows.h"
#include "support/session_fixture.h"

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;
using Json = nlohmann::ordered_json;

class AuthServiceTest : public test::SessionTest {
 protected:
  template <typename T>
  T run(QCoro::Task<T>&& task) {
    // await() gives an empty result when the task does not finish. Throwing then fails the test
    // with a clear message instead of reading a value that is not there.
    auto r = test::await(std::move(task));
    if (!r) throw std::runtime_error("call did not finish");
    return std::move(*r);
  }
  // Builds a new AuthService on each call. Nothing is lost by that, as the session carries over in
  // the store and not in the object.
  ResultError<std::pair<User, Token>> login(const char* id, const char* password,
                                            std::optional<QString> code = std::nullopt) {
    return run(
        AuthService().loginWithUsernameAndPassword(QString::fromUtf8(id), QString::fromUtf8(password), code));
  }
};

TEST_F(AuthServiceTest, SignInSendsTheRightBodyAndKeepsTheSession) {
  struct Case {
    const char* identifier;
    std::optional<QString> code;
    const char* password;
    const char* body;
  };
  // An identifier that is an email leaves the school code out of the body. An admission number is
  // trimmed, and its code is trimmed and put in upper case, so " sch-001  " is sent as SCH-001.
  const Case cases[] = {
      {"admin@ovk.test", QStringLiteral("ignored"), "admin123",
       R"({"email":"admin@ovk.test","password":"admin123"})"},
      {"  ADM-1001 ", QStringLiteral(" sch-001  "), "student123",
       R"({"admission_number":"ADM-1001","school_code":"SCH-001","password":"student123"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    // Without this, the checks on the stored user and token could pass on what the previous row
    // left behind.
    clearStore();
    const auto result = login(c.identifier, c.password, c.code);
    ASSERT_TRUE(result.succeeded());
    const auto request = server.lastRequest("/api/login");
    EXPECT_EQ(request->method, "POST");
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(request->body, c.body);
    EXPECT_FALSE(request->header("Authorization"));
    EXPECT_TRUE(result.value().first.id.has_value());
    ASSERT_TRUE(stored("auth_user"));
    ASSERT_TRUE(stored("access_token"));
    EXPECT_EQ(Json::parse(stored("access_token")->toStdString())["access_token"],
              result.value().second.accessToken->toStdString());
  }
}

TEST_F(AuthServiceTest, AdmissionNumberWithoutSchoolCodeSendsNothing) {
  // A code of blanks must be refused just like one not given. The error is made before any
  // request, so it has a title but neither code nor type.
  for (const auto& code : {std::optional<QString>{}, std::optional<QString>{QStringLiteral("   ")}}) {
    const auto result = login("ADM-1001", "student123", code);
    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.error().title, QStringLiteral("School code required"));
    EXPECT_FALSE(result.error().code.has_value());
    EXPECT_FALSE(result.error().type.has_value());
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AuthServiceTest, SignInFailuresMapToModels) {
  struct Case {
    const char* name;
    Reply reply;
    int code;
  };
  // Only 401 and 422 keep their HTTP status as the code. A server error, a body that is not JSON
  // and a 200 without a user all give 10061, while a dropped connection gives 10057.
  const Case cases[] = {
      {"401", Reply::json(401, R"({"message":"Invalid credentials"})"), 401},
      {"422", Reply::json(422, R"({"message":"bad","errors":{"email":["The email field is required."]}})"),
       422},
      {"500", Reply::json(500, R"({"message":"boom"})"), 10061},
      {"not JSON", Reply::text(502, "<html>bad gateway</html>", "text/html"), 10061},
      {"200 without user", Reply::json(200, R"({"access_token":"x"})"), 10061},
      {"dropped", Reply{200, "", "application/json", {}, 0ms, Reply::Fault::DropConnection}, 10057},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    // Not limited to one answer: Qt sends a request again once when a kept-alive
    // connection drops it.
    server.script("POST", "/api/login", c.reply);
    const auto result = login("admin@ovk.test", "admin123");
    ASSERT_FALSE(result.succeeded());
    EXPECT_EQ(result.error().code, c.code);
    // These two also hand on the server's JSON, which a form needs to place messages under its
    // fields.
    if (c.code == 401 || c.code == 422) {
      EXPECT_NE(result.error().errorsJson(), nullptr);
    }
    if (c.code == 422) {
      EXPECT_EQ(result.error().type->name, QStringLiteral("help"));
    }
    EXPECT_FALSE(stored("access_token"));
  });
  // The rows' scripts have no limit, so they must go before the next sign-in can reach the demo
  // back end's own password check.
  server.clearScripts();
  // A real wrong password against the demo back end.
  EXPECT_EQ(login("admin@ovk.test", "wrong").error().code, 401);
}

TEST_F(AuthServiceTest, SessionRepliesOfTheWrongKindFail) {
  struct Case {
    const char* name;
    std::string body;
    bool signsIn;
  };
  const Case cases[] = {
      {"text id and number token", R"({"user":{"id":"abc","role":7},"access_token":5})", false},
      {"number token", R"({"user":{"id":1},"access_token":5})", false},
      {"empty token", R"({"user":{"id":1},"access_token":""})", false},
      {"token with NUL", R"({"user":{"id":1},"access_token":"ab\u0000cd"})", false},
      {"token with a control character", R"({"user":{"id":1},"access_token":"ab\u001bcd"})", false},
      {"no user id", R"({"user":{"first_name":"Jo"},"access_token":"t"})", false},
      {"decimal text id", R"({"user":{"id":"12"},"access_token":"t"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearStore();
    server.script("POST", "/api/login", Reply::json(200, c.body), 1);
    const auto result = login("admin@ovk.test", "admin123");
    EXPECT_EQ(result.succeeded(), c.signsIn);
    if (!c.signsIn) {
      EXPECT_EQ(result.error().code, 10061);
      EXPECT_FALSE(stored("access_token"));
      EXPECT_FALSE(stored("auth_user"));
    }
  }
  // Refresh holds its reply to the same rule: a token that is a number is refused.
  server.script("POST", "/api/refresh", Reply::json(200, R"({"access_token":5})"), 1);
  EXPECT_EQ(run(AuthService().refresh(QStringLiteral("old"))).error().code, 10061);
}

TEST_F(AuthServiceTest, NameThatIsNoUtf8IsKeptReplacedAndReportedOnce) {
  // The bytes 0xff and 0xfe never occur in UTF-8. The sign-in still succeeds, and the bad byte in
  // the first name becomes the replacement character.
  server.script("POST", "/api/login",
                Reply::json(200,
                            "{\"user\":{\"id\":1,\"first_name\":\"Jo\xff\",\"last_name\":\"K\xfe\"},"
                            "\"access_token\":\"secret-token\"}"),
                1);
  test::ConsoleCapture console;
  const auto result = login("admin@ovk.test", "admin123");
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.value().first.firstName, QStringLiteral("Jo") + QChar(QChar::ReplacementCharacter));
  // Two names are damaged but only one line is written, and that line must not give away the token
  // from the same reply.
  ASSERT_EQ(test::ConsoleCapture::lines().size(), 1);
  EXPECT_FALSE(test::ConsoleCapture::lines()[0].contains(QStringLiteral("secret-token")));
}

TEST_F(AuthServiceTest, SignOutWhoseDeleteFailsStillSignsOutInMemory) {
  AuthProvider provider(AuthService(), {});
  ASSERT_FALSE(run(provider.login(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"))).has_value());
  ASSERT_TRUE(provider.isLoggedIn());
  int notified = 0;
  // Connected after the sign-in, so the count covers the sign-out alone.
  QObject::connect(&provider, &Notifier::changed, &provider, [&] { ++notified; });
  // Only the removal of the token fails; every other store operation works as usual. The provider
  // must still drop its session in memory and notify once, though logout() returns false.
  store->fail = [](MemorySecretBackend::Op op, const QString& key) {
    return op == MemorySecretBackend::Op::Remove && key == QStringLiteral("access_token");
  };
  EXPECT_FALSE(run(provider.logout())) << "the failed delete is reported";
  store->fail = nullptr;
  EXPECT_FALSE(provider.isLoggedIn());
  EXPECT_EQ(notified, 1);
  // The server is told even though the local delete failed. That request may arrive after logout()
  // has returned, hence the wait.
  EXPECT_TRUE(test::spinUntil([&] { return server.lastRequest("/api/logout").has_value(); }));
}

TEST_F(AuthServiceTest, SignInFailsWhenTheSessionCannotBeKept) {
  // The user can be written but the token cannot. The sign-in must then fail as a whole and leave
  // no user in the store.
  store->fail = [](MemorySecretBackend::Op op, const QString& key) {
    return op == MemorySecretBackend::Op::Write && key == QStringLiteral("access_token");
  };
  const auto result = login("admin@ovk.test", "admin123");
  ASSERT_FALSE(result.succeeded());
  EXPECT_EQ(result.error().code, 10061);
  store->fail = nullptr;
  EXPECT_FALSE(stored("auth_user")) << "no half session left behind";
  ASSERT_TRUE(test::waitForWorkers());  // an offline entry would be hashed there
  EXPECT_FALSE(hasOfflineEntries());
}

TEST_F(AuthServiceTest, RefreshAndCurrentUser) {
  ASSERT_TRUE(login("admin@ovk.test", "admin123").succeeded());
  const QString access =
      QString::fromStdString(Json::parse(stored("access_token")->toStdString())["access_token"]);

  // The refresh sends the old token as the bearer with an empty body, and the new token replaces
  // it in the store.
  const auto refreshed = run(AuthService().refresh(access));
  ASSERT_TRUE(refreshed.succeeded());
  EXPECT_EQ(server.lastRequest("/api/refresh")->header("Authorization"), "Bearer " + access.toStdString());
  EXPECT_EQ(server.lastRequest("/api/refresh")->body, "");
  EXPECT_NE(refreshed.value().accessToken, access);
  EXPECT_EQ(Json::parse(stored("access_token")->toStdString())["access_token"],
            refreshed.value().accessToken->toStdString());
  // This failed refresh must not disturb the stored session: the next call is expected to send the
  // token from the successful one.
  EXPECT_EQ(run(AuthService().refresh(access)).error().code, 401) << "the old token was revoked";

  const auto me = run(AuthService().refreshAuthUser());
  ASSERT_TRUE(me.succeeded());
  EXPECT_EQ(me.value().email, QStringLiteral("admin@ovk.test"));
  EXPECT_EQ(server.lastRequest("/api/auth/me-full")->header("Authorization"),
            "Bearer " + refreshed.value().accessToken->toStdString());

  // The user is a list here instead of an object, so a 200 reply still fails, with a text in place
  // of the server's JSON.
  server.script("GET", "/api/auth/me-full", Reply::json(200, R"({"user":[1]})"), 1);
  const auto malformed = run(AuthService().refreshAuthUser());
  EXPECT_EQ(malformed.error().code, 10061);
  ASSERT_NE(malformed.error().errorsText(), nullptr);
  EXPECT_EQ(*malformed.error().errorsText(), QStringLiteral("Malformed /me response"));

  // With no token stored, the 401 is made locally. The request list is emptied as well, so that
  // the last check can prove nothing was sent.
  clearStore();
  server.clearRequests();
  const auto none = run(AuthService().refreshAuthUser());
  EXPECT_EQ(none.error().code, 401);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(none.error().errors));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AuthServiceTest, ProfileAndPasswordChanges) {
  ASSERT_TRUE(login("admin@ovk.test", "admin123").succeeded());
  const auto updated = run(AuthService().updateProfile(QStringLiteral(
      R"({"first_name":"Jo","last_name":"K","email_address":"jo@ovk.test","phone_number":"+254700000009"})")));
  ASSERT_TRUE(updated.succeeded());
  const auto patch = server.lastRequest("/api/auth/me");
  EXPECT_EQ(patch->method, "PATCH");
  // The form's email_address goes out as email, and after phone_number, although it was given
  // before it.
  EXPECT_EQ(keysOf(patch->body),
            (std::vector<std::string>{"first_name", "last_name", "phone_number", "email"}));
  EXPECT_TRUE(patch->header("Authorization"));

  const auto token = run(AppStorageService().token());
  // The wrong password is tried first, because the successful change below replaces admin123. The
  // refusal's JSON is the whole reply, with the fields under "errors".
  const auto changed = run(AuthService().resetPassword(
      QStringLiteral(R"({"current_password":"nope","new_password":"abcdef","confirm_password":"abcdef"})"),
      token));
  EXPECT_EQ(changed.error().code, 422);
  EXPECT_TRUE((*changed.error().errorsJson())["errors"].contains("current_password"));
  const auto ok = run(AuthService().resetPassword(
      QStringLiteral(
          R"({"current_password":"admin123","new_password":"abcdef","confirm_password":"abcdef"})"),
      token));
  EXPECT_TRUE(ok.succeeded());
  EXPECT_EQ(server.lastRequest("/api/users/change-password")->header("Authorization"),
            "Bearer " + token->accessToken->toStdString());
}

TEST_F(AuthServiceTest, SignUpBodiesAndReplies) {
  // For an individual, phone becomes phone_number, country becomes country_code, and
  // confirm_password is not sent. The renamed keys come last, which the exact comparison of the
  // body below depends on.
  const auto individual = run(AuthService().signUp(
      QStringLiteral(
          R"({"first_name":"A","last_name":"B","phone":"+254711","country":"1","email":"new@ovk.test",)"
          R"("password":"secret1","confirm_password":"secret1"})"),
      QStringLiteral("Individual")));
  ASSERT_TRUE(individual.succeeded());
  EXPECT_TRUE(individual.value().has_value()) << "the new profile's id";
  const auto reg = server.lastRequest("/api/auth/register");
  EXPECT_EQ(reg->body, R"({"first_name":"A","last_name":"B","email":"new@ovk.test","password":"secret1",)"
                       R"("phone_number":"+254711","country_code":"1"})");

  // Any case of the account type is accepted: "GROUP" picks the school endpoint and is sent as
  // "group" under type.
  const auto school = run(AuthService().signUp(
      QStringLiteral(R"({"school_name":"S","email":"s@ovk.test","password":"secret1","phone":"+2547"})"),
      QStringLiteral("GROUP")));
  ASSERT_TRUE(school.succeeded());
  EXPECT_FALSE(school.value().has_value()) << "201 without profiles";
  EXPECT_EQ(keysOf(server.lastRequest("/api/create-school")->body),
            (std::vector<std::string>{"school_name", "email", "password", "phone", "type"}));
  EXPECT_EQ(Json::parse(server.lastRequest("/api/create-school")->body)["type"], "group");

  // The first call of this test already registered this email, so the demo back end refuses it.
  const auto taken = run(AuthService().signUp(
      QStringLiteral(R"({"email":"new@ovk.test","password":"secret1"})"), QStringLiteral("individual")));
  EXPECT_EQ(taken.error().code, 422);

  // The limit is static and shared by all tests, so it is put back right after the call. At 200 ms
  // it runs out well before the reply, which is delayed by 2 s, and the result is 10060.
  AuthService::signUpTimeLimit = 200ms;
  server.script("POST", "/api/auth/register", Reply{201, "{}", "application/json", {}, 2s}, 1);
  const auto slow = run(AuthService().signUp(QStringLiteral("{}"), QStringLiteral("individual")));
  AuthService::signUpTimeLimit = AuthService::kSignUpTimeLimit;
  EXPECT_EQ(slow.error().code, 10060);
}

TEST_F(AuthServiceTest, SignOutClearsLocallyWhateverTheServerSays) {
  ASSERT_TRUE(login("admin@ovk.test", "admin123").succeeded());
  // Read before the sign-out empties the store, as the header check at the end needs it.
  const auto token = run(AppStorageService().token());
  server.script("POST", "/api/logout", Reply::json(500, "{}"));
  EXPECT_TRUE(run(AuthService().logout()));
  EXPECT_FALSE(stored("access_token"));
  EXPECT_FALSE(stored("auth_user"));
  // logout() does not depend on the server's answer and may return before the request arrives, so
  // the server is polled for it.
  ASSERT_TRUE(test::spinUntil([&] { return server.lastRequest("/api/logout").has_value(); }));
  EXPECT_EQ(server.lastRequest("/api/logout")->header("Authorization"),
            "Bearer " + token->accessToken->toStdString());

  server.clearRequests();
  EXPECT_TRUE(run(AuthService().logout())) << "nothing stored";
  // Lets anything still under way finish first; otherwise a late request could slip past the check
  // for an empty list.
  ASSERT_TRUE(test::waitForNoRequestOpen());
  EXPECT_TRUE(server.requests().empty());
}

// The sign-in returns while its offline entry is still being prepared, so the sign-out overtakes
// that work. Waiting for the workers gives a late write its chance to happen, and only then does
// finding no entry mean that the sign-out held.
TEST_F(AuthServiceTest, QuickSignOutAfterSignInLeavesNoOfflineEntry) {
  ASSERT_TRUE(login("admin@ovk.test", "admin123").succeeded());
  // The offline cache is still being written in the background.
  EXPECT_TRUE(run(AuthService().logout()));
  ASSERT_TRUE(test::waitForWorkers());  // the password hashed, the entries written or not
  EXPECT_FALSE(hasOfflineEntries());
  EXPECT_FALSE(stored("access_token"));
}

}  // namespace
}  // namespace ovk
