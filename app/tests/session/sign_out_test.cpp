#include "core/session/sign_out.h"

#include "core/providers/auth_provider.h"
#include "support/session_fixture.h"

namespace ovk {
namespace {

using Op = MemorySecretBackend::Op;

// The pages' one sign-out over a signed-in administrator, against the
// devserver and the in-memory secure store.
class SignOutTest : public test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    auth = std::make_unique<AuthProvider>(AuthService(), nullptr);
    ASSERT_FALSE(
        test::await(auth->login(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"))).value());
    // The sign-in's offline entry lands first, so the sign-out clears it.
    ASSERT_TRUE(test::spinUntil([&] { return hasOfflineEntries(); }));
    ASSERT_TRUE(auth->isLoggedIn());
    QObject::connect(auth.get(), &Notifier::changed, auth.get(), [this] { ++notified; });
    store->fail = [this](Op op, const QString& key) {
      if (op == Op::Remove && key == QStringLiteral("access_token")) ++tokenRemovals;
      return op == Op::Remove && key == QStringLiteral("access_token") && failTokenRemoval;
    };
  }
  void TearDown() override {
    store->fail = nullptr;
    store->delay = nullptr;
    auth.reset();
    SessionTest::TearDown();
  }

  std::unique_ptr<AuthProvider> auth;
  int notified = 0;
  int tokenRemovals = 0;
  bool failTokenRemoval = false;
};

// Two presses (a double click, two sign-out buttons, or a press and the
// session's own end): one sign-out, whose outcome both hear.
TEST_F(SignOutTest, ASecondRequestWhileOneRunsSendsNothingMore) {
  // A store that answers on a later turn, as the system's keyring does.
  store->delay = [](Op, const QString&) { return std::chrono::milliseconds(1); };
  std::vector<bool> outcomes;
  signOutThen(auth.get(), [&](bool done) { outcomes.push_back(done); });
  signOutThen(auth.get(), [&](bool done) { outcomes.push_back(done); });
  ASSERT_TRUE(test::spinUntil([&] { return outcomes.size() == 2; }));
  EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
  EXPECT_EQ(tokenRemovals, 1);
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(auth->isLoggedIn());
  EXPECT_TRUE(test::spinUntil([&] { return requestsTo("/api/logout") == 1; }));

  // Over is over: the next sign-in signs out anew.
  store->delay = nullptr;
  ASSERT_FALSE(
      test::await(auth->login(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"))).value());
  EXPECT_EQ(test::await(signOut(auth.get())), std::optional<bool>(true));
  EXPECT_EQ(tokenRemovals, 2);
}

// A sign-out that leaves the stored session behind, or has no provider to
// go through, says so to its caller.
TEST_F(SignOutTest, TheOutcomeReachesTheCaller) {
  struct Case {
    const char* name;
    bool failRemoval;
    bool providerGone;
    bool signedOut;
  };
  const Case cases[] = {
      {"the stored session is deleted", false, false, true},
      {"the stored session stays", true, false, false},
      {"no provider", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failTokenRemoval = c.failRemoval;
    if (!auth->isLoggedIn()) {
      ASSERT_FALSE(
          test::await(auth->login(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"))).value());
    }
    QPointer<AuthProvider> through = c.providerGone ? nullptr : auth.get();
    std::optional<bool> outcome;
    signOutThen(through, [&](bool done) { outcome = done; });
    if (c.providerGone) {
      EXPECT_EQ(outcome, std::optional<bool>(false)) << "at once";
      continue;
    }
    ASSERT_TRUE(test::spinUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, c.signedOut);
    EXPECT_FALSE(auth->isLoggedIn()) << "signed out in memory whatever happens";
  }
}

}  // namespace
}  // namespace ovk
