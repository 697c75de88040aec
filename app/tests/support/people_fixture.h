#pragma once

// The admin people pages against the devserver, with a file dialog that
// answers for the administrator.

#include "support/admin_fixture.h"
#include "support/school_test_session.h"
#include "support/test_env.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QFile>

#include <string>
#include <vector>

namespace ovk::test {

class PeopleTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    AppEnv::install<DesktopFiles>(files);
  }
  void TearDown() override {
    AppEnv::reset<DesktopFiles>();
    AdminTest::TearDown();
  }

  // The next file dialog picks a file holding `bytes`.
  void pick(const QByteArray& bytes, const QString& name = QStringLiteral("people.csv")) {
    const QString path = folder.file(name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    files->answer = path;
  }

  // The shown dialog named `name`, once it is there.
  template <typename T = QDialog>
  static T* dialog(const QString& name) {
    T* found = nullptr;
    spinUntil([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) found = qobject_cast<T*>(w);
      }
      return found != nullptr;
    });
    return found;
  }

  // The bodies sent to `path` since the requests were last cleared.
  std::vector<std::string> bodiesTo(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(r.body);
    return out;
  }

  static QString snackMessage(QWidget* w) {
    const CustomSnackBarContent* c = SnackBar::of(w)->current();
    return c ? c->message() : QString();
  }

  std::shared_ptr<ScriptedFiles> files = std::make_shared<ScriptedFiles>();
  TempFolder folder;
};

}  // namespace ovk::test
