/*
 * Checks when a stored access token is renewed, who shares the renewal, and how a refused request
 * is told apart from a session that has ended. The tests write token records straight into the
 * store, set their expiry against a clock the fixture controls, then count the requests that reach
 * /api/refresh. The last test leaves refreshing aside and reads the storage service directly, to
 * show that what it gives follows the stored text.
 */
#include "core/services/token_service.h"

#include "core/platform/clock/clock.h"
#include "core/services/auth_service.h"
#include "core/services/profile_service.h"
#include "core/session/session_end.h"
#include "demo_model.h"
#include "support/scripted_rows.h"
#include "support/session_fixture.h"

#include <QSignalSpy>

#include <mutex>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;
using Json = nlohmann::ordered_json;

// Puts a clock in place that reads `now` through `this`, so a test moves time by assigning to the
// field; between assignments time stands still.
class TokenServiceTest : public test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    auto clock = std::make_shared<Clock>();
    clock->now = [this] { return now; };
    AppEnv::install(clock);
  }
  // A stored token expiring `seconds` after now, with a valid demo access token.
  QString storeTokenExpiringIn(qint64 seconds, bool withAccessToken = true) {
    // The sign-in comes before `put`, so the record built here is the one left in the store even
    // if signing in saved its own.
    const QString access = withAccessToken ? signIn() : QString();
    // `expires_in` stays at 3600 whatever `seconds` is, so `expiry_date` alone makes a record due:
    // with 19 it is refreshed although `expires_in` still names an hour.
    Json token{{"access_token", withAccessToken ? Json(access.toStdString()) : Json(nullptr)},
               {"token_type", "bearer"},
               {"expires_in", 3600},
               {"expiry_date", now.addSecs(seconds).toString(Qt::ISODateWithMs).toStdString()}};
    put("access_token", QString::fromStdString(token.dump()));
    return access;
  }
  QString signIn() {
    auto r = test::await(AuthService().loginWithUsernameAndPassword(
        QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"), std::nullopt));
    return r && r->succeeded() ? *r->value().second.accessToken : QString();
  }
  // The outer optional belongs to the wait, and `value()` throws if no result came; the inner one
  // is empty when no token is stored.
  std::optional<Token> token() { return test::await(TokenService().token()).value(); }

  QDateTime now = QDateTime::currentDateTime();
};

TEST_F(TokenServiceTest, RefreshesOnlyInsideTheLastTwentySeconds) {
  // The limit is strict: exactly 20 seconds left keeps the token, 19 renews it, and one already
  // expired by 5 seconds is renewed as well.
  const std::pair<qint64, bool> cases[] = {{21, false}, {20, false}, {19, true}, {-5, true}};
  for (const auto& [secondsLeft, refreshes] : cases) {
    SCOPED_TRACE(secondsLeft);
    const QString access = storeTokenExpiringIn(secondsLeft);
    server.clearRequests();
    const auto got = token();
    ASSERT_TRUE(got);
    EXPECT_EQ(requestsTo("/api/refresh"), refreshes ? 1u : 0u);
    EXPECT_EQ(got->accessToken != access, refreshes);
    if (refreshes) {
      // The new token is stored: the next read uses it without a refresh.
      server.clearRequests();
      EXPECT_EQ(token()->accessToken, got->accessToken);
      EXPECT_EQ(requestsTo("/api/refresh"), 0u);
    }
  }
}

TEST_F(TokenServiceTest, UnreadableExpiryOrMissingTokenStillRefreshes) {
  put("access_token", QStringLiteral(R"({"access_token":"abc","expiry_date":"not a date"})"));
  token();
  EXPECT_EQ(requestsTo("/api/refresh"), 1u);

  server.clearRequests();
  storeTokenExpiringIn(5, false);
  const auto got = token();  // refused by the server: the old token comes back
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->accessToken.has_value());
  EXPECT_EQ(server.lastRequest("/api/refresh")->header("Authorization"),
            "Bearer");  // the server trims the space

  // With nothing stored the read gives no token at all, whereas the record above came back with
  // its access token empty.
  put("access_token", std::nullopt);
  EXPECT_FALSE(token().has_value());
}

TEST_F(TokenServiceTest, ConcurrentCallersShareOneRefresh) {
  storeTokenExpiringIn(3);
  server.clearRequests();
  server.script("POST", "/api/refresh", Reply::json(200, R"({"access_token":"fresh","expires_in":3600})"));
  server.script("POST", "/api/refresh",
                Reply{200, R"({"access_token":"fresh","expires_in":3600})", "application/json", {}, 300ms},
                1);
  // Three separate services, so the sharing can't rest on one object's own state. They are called
  // back to back and awaited afterwards: awaited one by one, the first would have stored a token
  // good for an hour, and a single refresh would prove nothing.
  TokenService a, b, c;
  auto ta = a.token();
  auto tb = b.token();
  auto tc = c.token();
  for (auto* t : {&ta, &tb, &tc}) {
    SCOPED_TRACE(t == &ta ? "first" : t == &tb ? "second" : "third");
    const auto got = test::await(std::move(*t));
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->accessToken, QStringLiteral("fresh"));
  }
  EXPECT_EQ(requestsTo("/api/refresh"), 1u);
}

TEST_F(TokenServiceTest, SignOutWinsOverARefreshUnderWay) {
  storeTokenExpiringIn(3);
  server.script("POST", "/api/refresh",
                Reply{200, R"({"access_token":"late","expires_in":3600})", "application/json", {}, 300ms}, 1);
  TokenService tokens;
  auto pending = tokens.token();
  // The sign-out must start only once the refresh has reached the server, or there would be no
  // late answer to lose.
  ASSERT_TRUE(test::spinUntil([&] { return requestsTo("/api/refresh") == 1; }));
  EXPECT_TRUE(test::await(AuthService().logout()).value());
  // Lets the delayed answer be taken in before the store is read; its own result is not checked.
  test::await(std::move(pending));
  EXPECT_FALSE(stored("access_token")) << "the late refresh wrote the session back";
  EXPECT_FALSE(stored("auth_user"));
}

// A 401 asks the server whether the session lives, by a refresh with the
// refused token; only a refused refresh of the token still stored ends it.
TEST_F(TokenServiceTest, ARefusedRequestEndsTheSessionOnlyWhenItsRefreshIsRefusedToo) {
  Reply dropped;
  dropped.fault = Reply::Fault::DropConnection;
  struct Case {
    const char* name;
    bool forgotten;             // the server dropped the stored token
    const char* storedInstead;  // another token stored meanwhile ("" none, nullptr the same one)
    std::optional<Reply> refresh;
    bool ended;
    std::size_t refreshes;
  } cases[] = {
      {"the server still knows the session", false, nullptr, std::nullopt, false, 1},
      {"the server forgot it", true, nullptr, std::nullopt, true, 1},
      {"the refresh got no answer", true, nullptr, dropped, false, 1},
      {"the refresh failed otherwise", true, nullptr, Reply::json(500, R"({"message":"Boom"})"), false, 1},
      {"a newer token is stored", true, "newer", std::nullopt, false, 0},
      {"signed out meanwhile", true, "", std::nullopt, false, 0},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    // A fresh SessionEnd for each row comes before the spy, which listens to the one object it is
    // given.
    AppEnv::reset<SessionEnd>();
    QSignalSpy reported(&AppEnv::get<SessionEnd>(), &SessionEnd::ended);
    if (c.refresh) server.script("POST", "/api/refresh", *c.refresh);
    // An hour left means the clock asks for no refresh, so one counted below comes from the
    // question itself.
    const QString access = storeTokenExpiringIn(3600);
    if (c.forgotten) {
      std::lock_guard lock(server.modelMutex());
      server.model().revokeToken(access.toStdString());
    }
    // The pointer tells three cases apart: null leaves the record, an empty text removes it, and
    // `newer` replaces it. In the last two the stored token is no longer the refused one, so no
    // refresh is sent and the session doesn't count as ended.
    if (c.storedInstead) {
      put("access_token",
          *c.storedInstead ? std::optional(QString::fromLatin1(R"({"access_token":"%1","expires_in":3600})")
                                               .arg(QLatin1String(c.storedInstead)))
                           : std::nullopt);
    }
    server.clearRequests();
    EXPECT_EQ(test::await(TokenService::sessionEnded(access)), c.ended);
    EXPECT_EQ(requestsTo("/api/refresh"), c.refreshes);
    EXPECT_EQ(reported.size(), c.ended ? 1 : 0);
  });
}

// Any call of the service path: its 401 after the refused refresh reads as
// an ended session; another 401 keeps the fixed model.
TEST_F(TokenServiceTest, AServiceCallOfAForgottenSessionFailsAsEnded) {
  for (const bool forgotten : {true, false}) {
    SCOPED_TRACE(forgotten ? "forgotten" : "alive");
    const QString access = storeTokenExpiringIn(3600);
    if (forgotten) {
      std::lock_guard lock(server.modelMutex());
      server.model().revokeToken(access.toStdString());
    } else {
      // Only this call is refused while the token stays known to the server, so the session is not
      // taken as ended and the error keeps its ordinary title. The server's own text `Not yours.`
      // doesn't reach the error.
      server.script("GET", "/api/profiles/cards", Reply::json(401, R"({"message":"Not yours."})"), 1);
    }
    const auto result = test::await(ProfileService().getCards());
    ASSERT_TRUE(result && !result->succeeded());
    const ErrorModel& error = result->error();
    EXPECT_EQ(error.code, 401);
    EXPECT_EQ(error.sessionEnded, forgotten);
    EXPECT_EQ(error.title, forgotten ? SessionEnd::kTitle : QStringLiteral("Unauthenticated"));
    EXPECT_EQ(error.message, forgotten ? SessionEnd::kMessage : QStringLiteral("Unauthenticated"));
  }
}

// The record read is kept for its text only: whatever replaces the stored
// text (a refresh, another sign-in, a sign-out) is what the next read gives,
// and a token without an expiry date still expires counting from each read.
TEST_F(TokenServiceTest, AKeptRecordGoesWithTheStoredText) {
  AppStorageService storage;
  const auto accessOf = [&] {
    const auto t = test::await(storage.token()).value();
    return t ? t->accessToken.value_or(QStringLiteral("(none)")) : QStringLiteral("(absent)");
  };
  const auto tokenText = [](const char* access) {
    return QStringLiteral(R"({"access_token":"%1","expiry_date":"2099-01-01T00:00:00Z"})")
        .arg(QLatin1String(access));
  };
  // Order matters: each text replaces the one before, and `one` returns after a removal, so a
  // record left over from an earlier step would give the wrong name.
  const std::pair<std::optional<QString>, QString> steps[] = {
      {tokenText("one"), QStringLiteral("one")},
      {tokenText("two"), QStringLiteral("two")},
      {std::nullopt, QStringLiteral("(absent)")},
      {tokenText("one"), QStringLiteral("one")},
      {QStringLiteral("not json"), QStringLiteral("(absent)")},
  };
  for (const auto& [text, access] : steps) {
    SCOPED_TRACE(access.toStdString());
    put("access_token", text);
    EXPECT_EQ(accessOf(), access);
    EXPECT_EQ(accessOf(), access);  // read again, from what was kept
  }

  put("access_token", QStringLiteral(R"({"access_token":"open","expires_in":60})"));
  const auto first = test::await(storage.token()).value();
  now = now.addSecs(600);
  const auto later = test::await(storage.token()).value();
  ASSERT_TRUE(first && later && first->expiryDate && later->expiryDate);
  // Counted from the first read, the expiry would now lie 540 seconds in the past; counted from
  // this read it is 660 seconds after the first one, so no refresh is due.
  EXPECT_EQ(later->expiryDate->millisecondsSinceEpoch(), now.addSecs(60).toMSecsSinceEpoch());
  EXPECT_FALSE(TokenService::needsRefresh(*later, now));

  // The user record gets the same check: same key and name, only the id moves from 7 to 8.
  for (const qint64 id : {7, 8}) {
    put("auth_user", QStringLiteral(R"({"id":%1,"name":"Admin"})").arg(id));
    const auto user = test::await(storage.authUser()).value();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, id);
  }
}

}  // namespace
}  // namespace ovk
