/*
 * Checks where AppRouter sends a request in each session state and which app SplitterWidget picks
 * for a user's role. The router reads the session through callbacks and looks at its location
 * again when the session notifies, so a test sets the two flags first and then builds a router or
 * calls notifyListeners(). The splitter test needs no router and passes users straight to the
 * static getRoute().
 */
#include "ui/routes/app_router.h"
#include "ui/splitter.h"

#include <gtest/gtest.h>

namespace ovk {
namespace {

struct FakeSession : Notifier {
  bool initialized = false;
  bool loggedIn = false;

  // The callbacks read the flags when called, so a later change is seen without new hooks. They
  // capture this, so the session must outlive the router; the tests declare it first and it is
  // destroyed last.
  SessionHooks hooks() {
    SessionHooks h;
    h.changes = this;
    h.initialized = [this] { return initialized; };
    h.isLoggedIn = [this] { return loggedIn; };
    h.user = [] { return std::optional<User>(); };
    return h;
  }
};

TEST(RootRouterTest, RedirectsBySessionState) {
  struct Case {
    bool initialized;
    bool loggedIn;
    const char* requested;
    const char* shown;
  };
  // Neither initialized nor logged in, even an unknown path shows /splash. Once initialized, a
  // signed-out user keeps the four signed-out pages and is otherwise sent to /authenticate, while
  // a signed-in user lands on /home. In the last two rows, logged in but not yet initialized, the
  // requested page stays.
  const Case cases[] = {
      {false, false, "/home", "/splash"},
      {false, false, "/login", "/splash"},
      {false, false, "/splash", "/splash"},
      {false, false, "/nowhere", "/splash"},
      {true, false, "/sign-up", "/sign-up"},
      {true, false, "/login", "/login"},
      {true, false, "/reset-password", "/reset-password"},
      {true, false, "/authenticate", "/authenticate"},
      {true, false, "/splash", "/authenticate"},
      {true, false, "/home", "/authenticate"},
      {true, false, "/nowhere", "/authenticate"},
      {true, true, "/login", "/home"},
      {true, true, "/splash", "/home"},
      {true, true, "/home", "/home"},
      {true, true, "/nowhere", "/home"},
      {false, true, "/login", "/login"},
      {false, true, "/splash", "/splash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.requested) + (c.initialized ? " I" : " -") + (c.loggedIn ? "L" : "-"));
    FakeSession session;
    session.initialized = c.initialized;
    session.loggedIn = c.loggedIn;
    AppRouter app(session.hooks(), nullptr);
    app.router().go(QString::fromUtf8(c.requested));
    EXPECT_EQ(app.router().location(), QString::fromUtf8(c.shown));
    EXPECT_TRUE(app.router().current().error.isEmpty());
  }
}

TEST(RootRouterTest, FollowsTheSessionState) {
  FakeSession session;
  AppRouter app(session.hooks(), nullptr);
  router::Router& router = app.router();
  EXPECT_EQ(&app.router(), &router);
  EXPECT_EQ(router.location(), QStringLiteral("/splash"));  // from the initial "/home"

  session.initialized = true;
  // Setting a flag moves nothing by itself; the notification makes the router apply its redirects
  // again.
  session.notifyListeners();
  EXPECT_EQ(router.location(), QStringLiteral("/authenticate"));
  router.go(QStringLiteral("/login"));
  EXPECT_EQ(router.current().name, QStringLiteral("login"));
  EXPECT_EQ(router.stack().size(), 1u);  // inside the authentication shell
  EXPECT_TRUE(router.stack().front().isShell());

  session.loggedIn = true;
  session.notifyListeners();
  EXPECT_EQ(router.location(), QStringLiteral("/home"));
  session.loggedIn = false;
  session.notifyListeners();
  EXPECT_EQ(router.location(), QStringLiteral("/authenticate"));
}

TEST(SplitterTest, ChoosesTheAppByRoleName) {
  using Choice = SplitterWidget::Choice;
  struct Case {
    std::optional<QString> roleName;
    bool hasRole;
    Choice choice;
  };
  // Case is ignored and an underscore counts as a space, but a hyphen, a leading space or a
  // missing separator does not match and falls to the student app.
  const Case cases[] = {
      {QStringLiteral("school admin"), true, Choice::AdminApp},
      {QStringLiteral("School Admin"), true, Choice::AdminApp},
      {QStringLiteral("SCHOOL_ADMIN"), true, Choice::AdminApp},
      {QStringLiteral("school_admin"), true, Choice::AdminApp},
      {QStringLiteral("school-admin"), true, Choice::StudentApp},
      {QStringLiteral(" school admin"), true, Choice::StudentApp},
      {QStringLiteral("schooladmin"), true, Choice::StudentApp},
      {QStringLiteral("student"), true, Choice::StudentApp},
      {QString(), true, Choice::StudentApp},
      {std::nullopt, true, Choice::StudentApp},
      {std::nullopt, false, Choice::StudentApp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roleName.value_or(QStringLiteral("<none>")).toStdString());
    User user;
    // Keeps a user without a role apart from one whose role has no name. Both give StudentApp,
    // whereas no user at all gives GeneralError.
    if (c.hasRole) {
      user.role = Role{};
      user.role->name = c.roleName;
    }
    EXPECT_EQ(SplitterWidget::getRoute(user), c.choice);
  }
  EXPECT_EQ(SplitterWidget::getRoute(std::nullopt), Choice::GeneralError);
}

}  // namespace
}  // namespace ovk
