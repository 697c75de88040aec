/*
 * Gives each test a new provider for the sign-in state, a session built on it and a router with
 * three routes. SetUp runs the base fixture first and TearDown undoes the steps in reverse. Each
 * route shows only a label with the route's name, so a test can tell where a page went without
 * building the real destination.
 */
#pragma once

// The signed-out pages against the devserver: the application's sign-in
// state and services, an in-memory secure store, and a small router.

#include "core/providers/auth_provider.h"
#include "core/session/app_sign_in_session.h"
#include "support/answers.h"
#include "support/session_fixture.h"
#include "ui/platform/router/router.h"
#include "ui/screens/authenticate/navigation.h"
#include "ui/shared/components/style/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace ovk::test {

class AuthPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    theme::loadAppFonts();
    auth = std::make_unique<AuthProvider>(AuthService(), nullptr);
    session = std::make_shared<AppSignInSession>(auth.get());
    router::RouterConfig config;
    config.initialLocation = QStringLiteral("/authenticate");
    for (const char* name : {"auth", "login", "signUp"}) {
      // Only auth has a path unlike its name: it becomes /authenticate, the initial location,
      // while login becomes /login.
      const QString path = QString::fromLatin1(name) == QLatin1String("auth")
                               ? QStringLiteral("/authenticate")
                               : QLatin1Char('/') + QLatin1String(name);
      config.routes.push_back(router::Route::page(
          path, QLatin1String(name), [](const router::RouteState& s) { return new QLabel(s.name); }));
    }
    router = std::make_unique<router::Router>(config);
  }
  void TearDown() override {
    // The session was built on a raw pointer to auth, so it is let go before the provider.
    router.reset();
    session.reset();
    auth.reset();
    SessionTest::TearDown();
  }
  AuthNavigation navigation() { return AuthNavigation{router.get()}; }
  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
  static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static dev::Reply dropped() {
    dev::Reply reply;
    reply.fault = dev::Reply::Fault::DropConnection;
    return reply;
  }

  std::unique_ptr<AuthProvider> auth;
  std::shared_ptr<AppSignInSession> session;
  std::unique_ptr<router::Router> router;
};

}  // namespace ovk::test
