/*
 * Drives the session object through sign-in, sign-out, the remembered accounts and the country
 * list. `login` answers with an optional failure, so an empty answer means signed in, and the
 * provider's `isLoggedIn` is checked against it. The session doesn't own the provider: the fixture
 * holds both, and the last test drops the provider first to see the session fail without sending a
 * login.
 */
#include "core/session/app_sign_in_session.h"

#include "core/providers/auth_provider.h"
#include "support/legacy_flow_fixture.h"

namespace ovk {
namespace {

// The signed-out pages' session without any page: the application's sign-in
// state, its boxes and secure store, against the devserver.
class AppSignInSessionTest : public test::LegacyFlowTest {
 protected:
  void SetUp() override {
    LegacyFlowTest::SetUp();
    auth = std::make_unique<AuthProvider>();
    session = std::make_shared<AppSignInSession>(auth.get());
  }
  void TearDown() override {
    // Taken down in reverse order of making: the session, then the provider it was given, then the
    // base fixture beneath both.
    session.reset();
    auth.reset();
    LegacyFlowTest::TearDown();
  }

  std::unique_ptr<AuthProvider> auth;
  std::shared_ptr<AppSignInSession> session;
};

TEST_F(AppSignInSessionTest, SignInOutcomes) {
  struct Case {
    const char* user;
    const char* password;
    std::optional<QString> school;
    std::optional<QString> message;  // nothing: signed in
  };
  // The refused rows come first, while nobody is signed in; the accepted one comes last and leaves
  // the session that the logout below ends.
  const Case cases[] = {
      {"admin@ovk.test", "wrong-pass", std::nullopt, QStringLiteral("Unauthenticated")},
      {"ADM-1001", "student123", QStringLiteral("NOPE"), QStringLiteral("Form validation error!")},
      {"ADM-1001", "student123", QStringLiteral("sch-001"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + std::string(" ") + c.password);
    const auto failure =
        test::await(session->login(QLatin1String(c.user), QLatin1String(c.password), c.school));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->has_value() ? (*failure)->message : std::nullopt, c.message);
    EXPECT_EQ(failure->has_value(), c.message.has_value());
    EXPECT_EQ(auth->isLoggedIn(), !c.message.has_value());
  }
  EXPECT_EQ(test::await(session->logout()), std::optional<bool>(true));
  EXPECT_FALSE(auth->isLoggedIn());
}

TEST_F(AppSignInSessionTest, SignedInAdministratorIsOfferedWithItsStoredPassword) {
  EXPECT_TRUE(session->rememberedAccounts().isEmpty());
  ASSERT_FALSE(
      test::await(session->login(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"), std::nullopt))
          .value());
  ASSERT_TRUE(test::spinUntil([&] { return !session->rememberedAccounts().isEmpty(); }));
  const auto accounts = session->rememberedAccounts();
  ASSERT_EQ(accounts.size(), 1);
  EXPECT_EQ(accounts[0].email, QStringLiteral("admin@ovk.test"));
  EXPECT_EQ(accounts[0].password, std::nullopt);  // the password lives in the secure store only
  ASSERT_TRUE(accounts[0].id);
  // The account and its password are waited for separately, since the account being listed doesn't
  // show that the secure store has its password yet.
  ASSERT_TRUE(test::spinUntil(
      [&] { return test::await(session->storedPassword(*accounts[0].id)).value().has_value(); }));
  EXPECT_EQ(test::await(session->storedPassword(*accounts[0].id)).value(), QStringLiteral("admin123"));
}

TEST_F(AppSignInSessionTest, CountriesInMapForm) {
  const auto countries = test::await(session->getCountries());
  ASSERT_TRUE(countries && countries->succeeded());
  ASSERT_FALSE(countries->value().isEmpty());
  for (const QVariantMap& country : countries->value()) {
    // A missing key gives an invalid QVariant, which converts to nothing, so this fails on an
    // absent id too.
    EXPECT_TRUE(country.value(QStringLiteral("id")).canConvert<qint64>());
    EXPECT_FALSE(country.value(QStringLiteral("name")).toString().isEmpty());
  }
}

TEST_F(AppSignInSessionTest, GoneProviderFailsWithoutSigningIn) {
  auth.reset();
  const auto failure =
      test::await(session->login(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"), std::nullopt));
  ASSERT_TRUE(failure && failure->has_value());
  EXPECT_EQ((*failure)->message, ErrorMessagesEn::unhandledException().message);
  // Without its provider the session still answers, with false, rather than leaving the caller
  // waiting.
  EXPECT_EQ(test::await(session->logout()), std::optional<bool>(false));
  EXPECT_EQ(requestsTo("/api/login"), 0u);
}

}  // namespace
}  // namespace ovk
