#pragma once

// The admin side against the devserver: the demo administrator signed in
// (token and stored user), in a scope of its own, and an AdminApp to drive.

#include "core/platform/scope/app_scope.h"
#include "core/providers/auth_provider.h"
#include "core/providers/school_provider.h"
#include "core/services/app_storage_service.h"
#include "core/services/auth_service.h"
#include "support/learning_fixture.h"
#include "support/screenshot.h"
#include "ui/admin/admin_app.h"
#include "ui/platform/router/router_view.h"
#include "ui/shared/components/style/theme.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace ovk::test {

class AdminTest : public LearningServiceTest {
 protected:
  void SetUp() override {
    LearningServiceTest::SetUp();
    theme::loadAppFonts();
    auth = new AuthProvider(AuthService(), nullptr);
    scope = std::make_unique<AppScope>();
    AuthProvider* provider = auth;
    scope->addLazy<AuthProvider>([provider] { return provider; });
    // Made at once, so the scope owns it even when no test asks for it.
    scope->get<AuthProvider>();
  }
  void TearDown() override {
    app.reset();
    scope.reset();
    LearningServiceTest::TearDown();
  }

  // The demo administrator (user 3) signed in as the server has them.
  void signInAdmin() {
    signInDemo(3);
    auto user = test::await(AuthService().refreshAuthUser());
    ASSERT_TRUE(user && user->succeeded());
    ASSERT_TRUE(test::await(AppStorageService().storeAuthUser(user->value())).value_or(false));
    auth->setUser(user->value());
  }

  admin::AdminApp& start(admin::AdminPages pages = admin::defaultAdminPages()) {
    app = std::make_unique<admin::AdminApp>(*scope, nullptr, std::move(pages));
    app->resize(1280, 800);
    app->show();
    return *app;
  }
  router::Router& router() { return app->appRouter().router(); }
  // Goes to `location` and waits for its page.
  template <typename Page = QWidget>
  Page* open(const QString& location) {
    spinUntil([&] { return app->view().currentPage() != nullptr; });
    QPointer<QWidget> before = app->view().currentPage();
    router().go(location);
    Page* page = nullptr;
    EXPECT_TRUE(spinUntil([&] {
      QWidget* now = app->view().currentPage();
      page = qobject_cast<Page*>(now);
      return page != nullptr && now != before.data() && router().location() == location;
    })) << location.toStdString();
    return page;
  }
  // Saves a picture of `w` as <build>/screenshots/<name>.png.
  static void shoot(QWidget* w, const QString& name) { test::shootChecked(w, name); }
  template <typename T>
  static T* child(QWidget* in, const QString& name = {}) {
    return in->findChild<T*>(name);
  }

  AuthProvider* auth = nullptr;  // owned by the scope
  std::unique_ptr<AppScope> scope;
  std::unique_ptr<admin::AdminApp> app;
};

}  // namespace ovk::test
