#pragma once

// The account pages against the devserver: the demo family signed in, a
// file dialog that answers for the user and a desktop that records what it
// is asked to open.

#include "core/platform/files/desktop_files.h"
#include "core/platform/scope/app_env.h"
#include "support/student_fixture.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QLabel>
#include <QTemporaryDir>

namespace ovk::test {

class AnsweringFiles : public DesktopFiles {
 public:
  std::optional<QString> answer;  // nothing = the user cancels
  QStringList opened;
  std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override {
    return answer;
  }
  std::optional<QString> openFileName(const QString&, const QString&) override { return answer; }
  bool openWithAssociatedApp(const QString& path) override {
    opened << path;
    return true;
  }
};

class AccountTest : public StudentTest {
 protected:
  void SetUp() override {
    StudentTest::SetUp();
    files = std::make_shared<AnsweringFiles>();
    AppEnv::install<DesktopFiles>(files);
  }
  void TearDown() override {
    AppEnv::reset<DesktopFiles>();
    StudentTest::TearDown();
  }
  // "<title>|<message>" of the window's snack bar, or "" when none is shown.
  static QString snack(QWidget* anyWidget) {
    const auto* current = SnackBar::of(anyWidget)->current();
    return current ? current->title() + u'|' + current->message() : QString();
  }
  std::size_t requestsTo(const std::string& part) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path.find(part) != std::string::npos;
    return n;
  }
  // The account menu of a page's header fetches the family's cards once it
  // is made; a test that counts what it sends next waits for that first.
  void awaitMenuCards() const {
    ASSERT_TRUE(spinUntil([&] { return requestsTo("/api/profiles/cards") > 0; }));
  }
  // A card of the demo family's profile `id`.
  static ProfileCard card(const QString& id, std::optional<qint64> days = 20,
                          std::optional<QString> source = std::nullopt) {
    ProfileCard c;
    c.profile.id = id;
    c.profile.name = QStringLiteral("Amani");
    if (days) {
      c.subscription = SubscriptionSummary{};
      c.subscription->daysRemaining = *days;
      c.subscription->source = source;
    }
    return c;
  }

  std::shared_ptr<AnsweringFiles> files;
  QTemporaryDir folder;
};

}  // namespace ovk::test
