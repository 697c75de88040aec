/*
 * Checks how the auth provider moves between signed out and signed in, against the session
 * fixture's server and store. The provider gets a callback that collects what it wants remembered,
 * and a spy counts its change notices, so tests can tell both what state it reached and how often
 * it said so. Its coroutines are awaited by the tests, while the sign-out after an ended session
 * is polled for.
 */
#include "core/providers/auth_provider.h"

#include "core/models/password.h"
#include "core/session/session_end.h"
#include "support/session_fixture.h"

#include <QSignalSpy>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

class AuthProviderTest : public test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    provider = std::make_unique<AuthProvider>(AuthService(),
                                              [this](std::shared_ptr<Password> p) -> QCoro::Task<void> {
                                                remembered.push_back(p);
                                                co_return;
                                              });
    // Made after the provider it watches and, being declared later, destroyed before it.
    spy = std::make_unique<QSignalSpy>(provider.get(), &Notifier::changed);
  }
  // An empty result means that the sign-in succeeded; otherwise it holds the error.
  std::optional<ErrorModel> login(const char* user, const char* password) {
    return test::await(provider->login(QString::fromLatin1(user), QString::fromLatin1(password))).value();
  }

  std::unique_ptr<AuthProvider> provider;
  std::unique_ptr<QSignalSpy> spy;
  std::vector<std::shared_ptr<Password>> remembered;
};

TEST_F(AuthProviderTest, StartsFromTheStoredUser) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"id":1,"first_name":"A"})", true}, {"[1,2]", false}, {"not json", false}};
  for (const auto& [text, signedIn] : cases) {
    SCOPED_TRACE(text);
    put("auth_user", QString::fromLatin1(text));
    // A new provider for each stored text, so that no user carries over from the last case. Valid
    // JSON that is no object, such as [1,2], counts as signed out, yet start-up still ends
    // initialized and with one notice.
    AuthProvider fresh(AuthService(), nullptr);
    QSignalSpy changes(&fresh, &Notifier::changed);
    ASSERT_TRUE(test::await(fresh.onAppStart()));
    EXPECT_TRUE(fresh.initialized());
    EXPECT_EQ(fresh.isLoggedIn(), signedIn);
    EXPECT_EQ(changes.size(), 1);
  }
}

TEST_F(AuthProviderTest, SignInNotifiesOnceAfterTheUserIsRefreshed) {
  server.script("GET", "/api/auth/me-full",
                Reply::json(200, R"({"user":{"id":3,"first_name":"Refreshed","role":"school admin"}})"), 1);
  // Records the name at the moment of each notice. One entry, Refreshed, shows both that there was
  // a single notice and that the refresh came before it.
  QStringList seen;
  QObject::connect(provider.get(), &Notifier::changed, provider.get(), [&] {
    seen.append(provider->user() ? provider->user()->firstName.value_or(QString()) : QString());
  });
  EXPECT_FALSE(login("admin@ovk.test", "admin123").has_value());
  EXPECT_TRUE(provider->isLoggedIn());
  EXPECT_EQ(seen, QStringList{QStringLiteral("Refreshed")});

  const auto failed = login("admin@ovk.test", "wrong");
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->code, 401);
  EXPECT_EQ(spy->size(), 1) << "a failed sign-in does not notify";

  EXPECT_TRUE(test::await(provider->logout()).value());
  EXPECT_FALSE(provider->isLoggedIn());
  EXPECT_EQ(spy->size(), 2);
}

// Requests refused together report one ended session: one sign-out, which
// leaves nothing of the session behind, then one notice.
TEST_F(AuthProviderTest, AnEndedSessionSignsOutOnceAndSaysSo) {
  QSignalSpy ended(provider.get(), &AuthProvider::sessionEnded);
  AppEnv::get<SessionEnd>().report();  // signed out already: nothing to end
  EXPECT_EQ(requestsTo("/api/logout"), 0u);

  ASSERT_FALSE(login("admin@ovk.test", "admin123").has_value());
  // Waits until the session has left offline entries, or their absence later would prove nothing.
  ASSERT_TRUE(test::spinUntil([&] { return hasOfflineEntries(); }));
  // The two reports follow each other with no wait between them, as when several requests are
  // refused together.
  AppEnv::get<SessionEnd>().report();
  AppEnv::get<SessionEnd>().report();
  ASSERT_TRUE(test::spinUntil([&] { return !ended.isEmpty(); }));
  EXPECT_FALSE(provider->isLoggedIn());
  EXPECT_FALSE(stored("access_token"));
  EXPECT_FALSE(stored("auth_user"));
  EXPECT_FALSE(hasOfflineEntries());
  ASSERT_TRUE(test::spinUntil([&] { return requestsTo("/api/logout") == 1; }));
  EXPECT_EQ(ended.size(), 1);
}

TEST_F(AuthProviderTest, RemembersOnlySchoolAdminsAndKeepsPasswordsOutOfTheBox) {
  // Case does not matter but the space does: School Admin is remembered and school_admin is not.
  const std::pair<const char*, bool> roles[] = {
      {"School Admin", true}, {"school admin", true}, {"school_admin", false}, {"student", false}};
  for (const auto& [role, remembers] : roles) {
    SCOPED_TRACE(role);
    remembered.clear();
    clearStore();
    User user;
    user.id = 3;
    user.firstName = QStringLiteral("Joseph");
    user.email = QStringLiteral("admin@ovk.test");
    user.role = Role{2, QString::fromLatin1(role)};
    ASSERT_TRUE(test::await(provider->saveAdminCreds(user, QStringLiteral("admin123"))));
    ASSERT_EQ(remembered.size(), remembers ? 1u : 0u);
    EXPECT_EQ(stored(Password::secureStoreKey(3).toLatin1().constData()).has_value(), remembers);
    if (remembers) {
      EXPECT_EQ(remembered[0]->id, 3);
      EXPECT_EQ(remembered[0]->email, QStringLiteral("admin@ovk.test"));
      // The remembered entry carries id and email but no password, which is found in the secure
      // store under the key for user 3.
      EXPECT_FALSE(remembered[0]->password.has_value());
      EXPECT_EQ(stored(Password::secureStoreKey(3).toLatin1().constData()), QStringLiteral("admin123"));
    }
  }
  EXPECT_EQ(spy->size(), 0);
}

TEST_F(AuthProviderTest, PendingProfileRedirectIsConsumedOnce) {
  provider->pendingProfileRedirect = QStringLiteral("p-9");
  // The first read empties the value, so the second finds nothing.
  EXPECT_EQ(provider->consumePendingProfileRedirect(), QStringLiteral("p-9"));
  EXPECT_EQ(provider->consumePendingProfileRedirect(), std::nullopt);
}

}  // namespace
}  // namespace ovk
