/*
 * Tests the student app bar as a widget in a shown window: subscription countdown, account menu,
 * downloads toggle, refresh button and full-screen hiding. The tests of its state change a
 * provider, spin the event loop and read the bar's labels, colours and visibility, so the
 * providers are what connects a test to the bar. The refresh tests script the server's answer and
 * follow it through the dialog, the class tree and the snack bar.
 */
#include "core/errors/error_model.h"
#include "core/models/subscription.h"
#include "core/platform/clock/clock.h"
#include "support/answers.h"
#include "support/legacy_fixture.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/app_bar/app_bar_widget.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/student/shared/components/downloads/download_buttons.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ovk {
namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 0));

// An empty `expiry` still gives a subscription, only without a date, which the bar shows as 0
// days; a User without a subscription shows no text at all.
User subscribedUntil(std::optional<QDateTime> expiry) {
  User user;
  Subscription subscription;
  if (expiry) subscription.expiryDate = json::fromQDateTime(*expiry);
  user.subscription = subscription;
  return user;
}

// The clock stands at `kNow`, so the day counts come out the same whenever the tests run.
class StudentAppBar : public test::LegacyTest {
 protected:
  void SetUp() override {
    LegacyTest::SetUp();
    AppEnv::install(std::make_shared<Clock>(Clock{[] { return kNow; }}));
  }
  // A bar in a window of its own, as a page shows it.
  std::unique_ptr<QWidget> barWindow(AppBarWidget*& bar) {
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    // The window owns the bar through Qt's parent link, so `bar` is valid only while the returned
    // window lives. The window has to be shown, because `isVisible` is false for a child of a
    // hidden one.
    bar = new AppBarWidget(new QLabel(QStringLiteral("Title")), context(), {}, window.get());
    bar->setGeometry(0, 0, 1280, AppBarWidget::kHeight);
    window->show();
    spin();
    return window;
  }
};

TEST_F(StudentAppBar, DaysTextColourAndRenewButton) {
  struct Row {
    const char* name;
    std::optional<User> user;
    QString text;
    QRgb colour;
    bool renew;
  };
  const auto in = [](qint64 seconds) { return subscribedUntil(kNow.addSecs(seconds)); };
  constexpr qint64 kDay = 24 * 3600;
  // The extra 60 seconds keep the whole-day rows off the exact boundary: 3 days is 259260 seconds.
  // The renew button goes between 3 and 4 days, the red between 5 and 6. At the low end 36 hours
  // reads as 0 days, not 1.
  const Row rows[] = {
      {"36 hours", in(36 * 3600), QStringLiteral("0 Days to Go"), theme::kRed, true},
      {"expired", in(-kDay), QStringLiteral("0 Days to Go"), theme::kRed, true},
      {"no expiry date", subscribedUntil(std::nullopt), QStringLiteral("0 Days to Go"), theme::kRed, true},
      {"3 days", in(3 * kDay + 60), QStringLiteral("3 Days to Go"), theme::kRed, true},
      {"4 days", in(4 * kDay + 60), QStringLiteral("4 Days to Go"), theme::kRed, false},
      {"5 days", in(5 * kDay + 60), QStringLiteral("5 Days to Go"), theme::kRed, false},
      {"6 days", in(6 * kDay + 60), QStringLiteral("6 Days to Go"), theme::kWhiteDimmed, false},
      {"no subscription", User{}, QString(), theme::kWhiteDimmed, false},
      {"nobody signed in", std::nullopt, QString(), theme::kWhiteDimmed, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    get<AuthProvider>().setUser(row.user);
    AppBarWidget* bar = nullptr;
    // A new bar for each row, since a bar that has once warned keeps its red text and button.
    auto window = barWindow(bar);
    EXPECT_EQ(bar->daysLabel()->text(), row.text);
    EXPECT_EQ(bar->daysColor().rgba(), row.colour);
    EXPECT_EQ(bar->renewButton()->isVisible(), row.renew);
  }
  // The warnings stay once given, whatever the count later.
  get<AuthProvider>().setUser(in(2 * kDay + 60));
  AppBarWidget* bar = nullptr;
  auto window = barWindow(bar);
  get<AuthProvider>().setUser(in(30 * kDay + 60));
  spin();
  EXPECT_EQ(bar->daysLabel()->text(), QStringLiteral("30 Days to Go"));
  EXPECT_EQ(bar->daysColor().rgba(), theme::kRed);
  EXPECT_TRUE(bar->renewButton()->isVisible());
}

TEST_F(StudentAppBar, MenuEntriesEndWithTheDisabledVersion) {
  AppBarWidget* bar = nullptr;
  auto window = barWindow(bar);
  // The version belongs to the whole application, so it is kept here and put back after the loop
  // for the tests that follow.
  const QString version = QCoreApplication::applicationVersion();
  for (const QString& set : {QString(), QStringLiteral("1.4.2")}) {
    SCOPED_TRACE(set.toStdString());
    QCoreApplication::setApplicationVersion(set);
    QStringList names, values;
    QList<bool> enabled;
    for (const QVariantMap& item : bar->menuItems()) {
      names << item.value(QStringLiteral("name")).toString();
      values << item.value(QStringLiteral("value")).toString();
      enabled << item.value(QStringLiteral("enable")).toBool();
    }
    const QString shown = set.isEmpty() ? QStringLiteral("Unknown") : set;
    EXPECT_EQ(names, (QStringList{QStringLiteral("My Profile"), QStringLiteral("Lesson history"),
                                  QStringLiteral("Bookmarks"), QStringLiteral("Billing"),
                                  QStringLiteral("Reset Password"), QStringLiteral("Pause downloads"),
                                  QStringLiteral("Logout"), QStringLiteral("Version : ") + shown}));
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("profile"), QStringLiteral("history"), QStringLiteral("bookmarks"),
                           QStringLiteral("billing"), QStringLiteral("password"),
                           QStringLiteral("downloads_toggle"), QStringLiteral("logout"), QString()}));
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, true, true, true, false}));
  }
  QCoreApplication::setApplicationVersion(version);
  // The test owns this menu. Declared after the window, it is destroyed first, so a parent inside
  // that window has no chance to delete it a second time.
  std::unique_ptr<QMenu> menu(bar->accountDropdown()->makeMenu());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_FALSE(menu->actions().last()->isEnabled());
}

TEST_F(StudentAppBar, DownloadsToggleFollowsEitherQueue) {
  AppBarWidget* bar = nullptr;
  auto window = barWindow(bar);
  auto& subjects = get<DownloadProvider>();
  auto& lessons = get<LessonDownloadProvider>();
  // Index 5 is the toggle's place in the menu order checked above; an entry added before it moves
  // the index.
  const auto toggleName = [&] { return bar->menuItems().at(5).value(QStringLiteral("name")).toString(); };
  ASSERT_TRUE(bar->downloadButton());
  EXPECT_FALSE(bar->downloadButton()->isVisible());  // nothing queued
  EXPECT_EQ(toggleName(), QStringLiteral("Pause downloads"));

  // Only the lesson queue paused: both count as paused, and both resume.
  lessons.pauseAll();
  spin();
  EXPECT_EQ(toggleName(), QStringLiteral("Resume downloads"));
  // One menu choice acts on both queues. The first finds just the lessons paused and resumes both,
  // rather than flipping each; the second finds both running and pauses both.
  bar->onMenuChoice(QStringLiteral("downloads_toggle"));
  EXPECT_FALSE(subjects.paused());
  EXPECT_FALSE(lessons.paused());
  spin();
  EXPECT_EQ(toggleName(), QStringLiteral("Pause downloads"));
  bar->onMenuChoice(QStringLiteral("downloads_toggle"));
  EXPECT_TRUE(subjects.paused());
  EXPECT_TRUE(lessons.paused());
}

TEST_F(StudentAppBar, RefreshReloadsTheTreeOrKeepsItAndAlwaysClosesItsDialog) {
  signInDemo();
  // A failure shows for its model's duration, 20 s when it has none.
  const auto shownFor = [](const ErrorModel& m) { return std::chrono::seconds(m.duration.value_or(20)); };
  const ErrorModel serverError = ErrorHelper(500, std::monostate{}).message();
  const ErrorModel sessionGone = ErrorMessagesEn::e401();
  struct Row {
    const char* name;
    std::optional<dev::Reply> scripted;
    bool replaced;
    QString title;  // empty: not checked
    std::optional<std::chrono::milliseconds> duration;
  };
  // A refresh replaces the tree only on a good answer: a 500, a 401 and a 200 whose `data` is an
  // object rather than a list leave it as it was.
  const Row rows[] = {
      {"success", std::nullopt, true, QStringLiteral("Refresh Successful"), std::chrono::seconds(20)},
      {"server error", dev::Reply::json(500, R"({"message":"Down for maintenance"})"), false,
       serverError.title.value_or(QString()), shownFor(serverError)},
      {"malformed", dev::Reply::json(200, R"({"data":{"id":1}})"), false, QString(), std::nullopt},
      {"session gone", dev::Reply::json(401, R"({"message":"Unauthenticated."})"), false,
       sessionGone.title.value_or(QString()), shownFor(sessionGone)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearScripts();
    if (row.scripted) server.script("GET", "/api/classes/with/subjects", *row.scripted);
    auto& classes = get<ClassProvider>();
    // `before` is taken after the reset, so the comparison below shows only what this row's
    // refresh did.
    classes.setClasses({});
    const auto before = classes.classes();
    AppBarWidget* bar = nullptr;
    auto window = barWindow(bar);
    bar->refreshButton()->click();
    // Nothing spins between the click and this check, so the dialog must be up by the time `click`
    // returns.
    ASSERT_TRUE(bar->refreshDialog());
    EXPECT_TRUE(bar->refreshDialog()->isVisible());
    ASSERT_TRUE(test::spinUntil([&] { return !bar->refreshDialog(); }));
    EXPECT_EQ(classes.classes() != before, row.replaced);
    if (row.replaced) {
      // The demo tree as the server sends it: Grade 4 and Grade 5 of the legacy flow first.
      ASSERT_GE(classes.classes()->size(), 2u);
      EXPECT_EQ(classes.classes()->at(0)->name, std::optional(QStringLiteral("Grade 4")));
      EXPECT_EQ(classes.classes()->at(1)->name, std::optional(QStringLiteral("Grade 5")));
    }
    SnackBar* host = SnackBar::of(window.get());
    ASSERT_TRUE(host->current());
    if (!row.title.isEmpty()) {
      EXPECT_EQ(host->current()->title(), row.title);
    }
    if (row.duration) {
      EXPECT_EQ(host->currentDuration(), *row.duration);
    }
  }
}

TEST_F(StudentAppBar, TheDialogClosesWhenThePageGoesDuringARefresh) {
  signInDemo();
  server.script("GET", "/api/classes/with/subjects", test::heldAnswer(R"({"data":[]})"));
  AppBarWidget* bar = nullptr;
  auto window = barWindow(bar);
  const test::AnswersTakenIn answers(server);
  bar->refreshButton()->click();
  // A QPointer turns null when the dialog is deleted, so the wait below can accept either a
  // deleted or a hidden dialog.
  QPointer<QDialog> dialog = bar->refreshDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() == 1; }));  // the refresh reached the server
  // Deleting the bar takes it out of the window's children, so the window won't delete it again.
  delete bar;
  // The answer comes once the page has gone: it still closes the dialog.
  server.releaseStalls();
  ASSERT_TRUE(answers.waitForAll());
  ASSERT_TRUE(test::spinUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
  // Posted events run first, since a snack bar asked for late would otherwise be missed by the
  // check.
  test::settlePosted();
  EXPECT_FALSE(SnackBar::of(window.get())->current());  // nothing shown for a page that went
}

TEST_F(StudentAppBar, HiddenInFullScreen) {
  AppBarWidget* bar = nullptr;
  auto window = barWindow(bar);
  EXPECT_TRUE(bar->isVisible());
  // Hidden on true and back on false; each change needs a spin before the bar is read.
  get<FullScreenProvider>().setFullScreen(true);
  spin();
  EXPECT_FALSE(bar->isVisible());
  get<FullScreenProvider>().setFullScreen(false);
  spin();
  EXPECT_TRUE(bar->isVisible());
}

}  // namespace
}  // namespace ovk
