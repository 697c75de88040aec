#pragma once

// The student side against the devserver: the demo user's session, a
// connectivity watcher fed by the test, and an offline cache whose answers
// the test sets.

#include "core/models/school.h"
#include "core/platform/connectivity/connectivity_source.h"
#include "core/providers/auth_provider.h"
#include "core/services/connectivity_service.h"
#include "core/services/offline_media/offline_cache.h"
#include "support/learning_fixture.h"
#include "support/screenshot.h"
#include "ui/shared/components/style/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <set>

namespace ovk::test {

class FakeConnectivity : public ConnectivitySource {
 public:
  std::optional<QList<ConnectionKind>> now = QList<ConnectionKind>{ConnectionKind::Wifi};
  std::optional<QList<ConnectionKind>> current() override { return now; }
  void watch() override {}
  void report(bool offline) {
    now = offline ? QList<ConnectionKind>{} : QList<ConnectionKind>{ConnectionKind::Wifi};
    Q_EMIT kindsChanged(*now);
  }
};

// Answers true for the profile ids in `withContent`.
class FakeOfflineCache : public OfflineCache {
 public:
  FakeOfflineCache() : OfflineCache(QString()) {}  // never looks at the disk
  std::set<QString> withContent;
  mutable QStringList asked;
  bool hasContent(const QString& profileId) const override {
    asked << profileId;
    return withContent.count(profileId) > 0;
  }
};

class StudentTest : public LearningServiceTest {
 protected:
  void SetUp() override {
    LearningServiceTest::SetUp();
    theme::loadAppFonts();
    auto source = std::make_unique<FakeConnectivity>();
    connectivity = source.get();
    AppEnv::install(std::make_shared<ConnectivityService>(std::move(source)));
    ASSERT_TRUE(test::await(ConnectivityService::instance().init()));
    offlineCache = std::make_shared<FakeOfflineCache>();
    AppEnv::install<OfflineCache>(offlineCache);
    ownedAuth = std::make_unique<AuthProvider>(AuthService(), nullptr);
    auth = ownedAuth.get();
  }
  void TearDown() override {
    ownedAuth.reset();
    LearningServiceTest::TearDown();
  }

  // The demo user 1 signed in (no school), or the school's student (2).
  void signIn(int userId = 1) {
    signInDemo(userId);
    User user;
    user.id = userId;
    if (userId == 2) user.school = School{};
    auth->setUser(user);
  }
  void goOffline(bool offline) {
    connectivity->report(offline);
    spinUntil([&] { return ConnectivityService::instance().isOffline() == offline; });
  }
  // Saves a picture of `w` as <build>/screenshots/<name>.png.
  static void shoot(QWidget* w, const QString& name) { shootChecked(w, name); }
  template <typename T>
  static T* child(QWidget* in, const QString& name = {}) {
    return in->findChild<T*>(name);
  }
  static void press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

  FakeConnectivity* connectivity = nullptr;
  std::shared_ptr<FakeOfflineCache> offlineCache;
  std::unique_ptr<AuthProvider> ownedAuth;  // empty once a scope owns it
  AuthProvider* auth = nullptr;
};

}  // namespace ovk::test
