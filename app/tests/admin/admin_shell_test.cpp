/*
 * Drives the admin app through its router and checks what each path shows, when the shell
 * surrounds a page, what the drawer and the app bar display, and how a sign-out ends. Tests about
 * routing swap the real pages for labels that carry the route's name, so an object name is enough
 * to tell which page was built. Tests about fit, menu and sign-out keep real widgets and the demo
 * account. Router, session and storage finish their work in the event loop, so a step that depends
 * on them is waited for before the next expectation. The session object `auth` is the shared
 * state: its notifications rebuild the router and refresh the days shown in the bar.
 */
#include "core/models/school.h"
#include "core/models/subscription.h"
#include "core/platform/clock/clock.h"
#include "core/session/app_sign_in_session.h"
#include "support/admin_fixture.h"
#include "ui/admin/admin_layout.h"
#include "ui/admin/components/app_bar.h"
#include "ui/admin/drawer/components/drawer_button.h"
#include "ui/admin/drawer/drawer.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/inputs/password_input.h"
#include "ui/shared/components/popup_form/popup_form.h"
#include "ui/shared/components/reset_password/_form.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ovk::admin {
namespace {

using router::RouteState;

// The name is both the text and the object name, and the latter is what the tests compare. The
// label has no parent yet; the layout that receives it takes ownership.
QWidget* named(const QString& name) {
  auto* label = new QLabel(name);
  label->setObjectName(name);
  return label;
}

// Every page is a label of its route's name; the shell a frame "layout"
// (or the real drawer layout when `realLayout`).
AdminPages namedPages(bool realLayout = false) {
  // Starting from the default table leaves the real shell in `p.layout`, which is what
  // `realLayout` relies on; only the page builders below are replaced in both cases.
  AdminPages p = defaultAdminPages();
  const auto page = [](const RouteState& s, const AdminContext&) { return named(s.name); };
  // The loop runs over pointers to members of `p`, so the assignment changes the table itself and
  // not copies of its builders. A page added to the table but not listed here would keep its real
  // widget.
  for (AdminPages::Page* each : {&p.payment, &p.home, &p.notes, &p.teachers, &p.addTeacher, &p.addTeachers,
                                 &p.students, &p.addStudent, &p.addStudents, &p.billing, &p.accountDetails})
    *each = page;
  if (!realLayout) {
    // Adding the outlet to the frame's box layout makes the frame its parent. That parent link is
    // what `insideLayout` follows.
    p.layout = [](const RouteState&, const AdminContext&, QWidget* outlet) {
      auto* frame = new QWidget;
      frame->setObjectName(QStringLiteral("layout"));
      (new QVBoxLayout(frame))->addWidget(outlet);
      return frame;
    };
  }
  return p;
}

// Climbs from the page itself to the top of the widget tree. With the real drawer layout no widget
// is given the name "layout" here, so this is meant for the stand-alone frame of `namedPages()`.
bool insideLayout(QWidget* page) {
  for (QWidget* w = page; w; w = w->parentWidget())
    if (w->objectName() == QLatin1String("layout")) return true;
  return false;
}

class AdminShellTest : public test::AdminTest {};

// Each row is checked in both directions: the path must build the page of that name, and the name
// must give back that path. Payment is the one row outside the shell.
TEST_F(AdminShellTest, RouteTable) {
  start(namedPages());
  // The first page arrives through the event loop, so the start location is read once a page is
  // present.
  ASSERT_TRUE(test::spinUntil([&] { return app->view().currentPage() != nullptr; }));
  EXPECT_EQ(router().location(), QStringLiteral("/account-details"));
  const struct {
    const char* path;
    const char* name;
    bool inShell;
  } rows[] = {
      {"/payment", "payment", false},
      {"/home", "home", true},
      {"/notes", "notes", true},
      {"/teachers", "teachers", true},
      {"/teachers/add/single", "addTeacher", true},
      {"/teachers/add/multiple", "addTeachers", true},
      {"/students", "students", true},
      {"/students/add/single", "addStudent", true},
      {"/students/add/multiple", "addStudents", true},
      {"/billings", "billing", true},
      {"/account-details", "accountDetails", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    QWidget* page = open(QString::fromLatin1(row.path));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), QLatin1String(row.name));
    // For "/payment" the walk up the parents must reach the top without meeting the frame; for the
    // other rows it must meet it.
    EXPECT_EQ(insideLayout(page), row.inShell);
    EXPECT_EQ(router().namedLocation(QLatin1String(row.name)), QString::fromLatin1(row.path));
  }
  int errors = 0;
  QObject::connect(&router(), &router::Router::error, app.get(), [&] { ++errors; });
  // The route is "/billings"; the singular form matches nothing. One error is reported, and the
  // current state has an empty pattern instead of that of the page shown before.
  router().go(QStringLiteral("/billing"));
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(router().current().pattern.isEmpty());
}

// The smallest window the application allows is 900 by 700: the drawer and
// every page of the layout fit in it, none makes the window wider.
TEST_F(AdminShellTest, EveryPageFitsTheSmallestWindow) {
  // The pages are the real ones here, as `start()` is given no table of labels; they need a
  // signed-in admin for their content.
  signInAdmin();
  start();
  for (const char* path :
       {"/home", "/notes", "/teachers", "/teachers/add/single", "/teachers/add/multiple", "/students",
        "/students/add/single", "/students/add/multiple", "/billings", "/account-details"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(open(QString::fromLatin1(path)));
    // Qt does not shrink a widget below its minimum size, so a page that needs 950 pixels would
    // leave the width at 950 and fail the last check of the loop.
    app->resize(900, 700);
    // Lets pending layout requests run, so that the size hint belongs to the page just opened.
    QApplication::processEvents();
    EXPECT_LE(app->minimumSizeHint().width(), 900);
    EXPECT_EQ(app->width(), 900);
  }
}

// Starts away from the initial location on purpose: from "/billings", arriving at
// "/account-details" can only come from the restart.
TEST_F(AdminShellTest, ANotificationRestartsAtAccountDetails) {
  start(namedPages());
  ASSERT_TRUE(open(QStringLiteral("/billings")));
  // A QPointer turns null when its object is destroyed. With a raw pointer, a new router placed at
  // the freed address would look like the old one, and the end of the old router could not be
  // observed.
  QPointer<router::Router> old = &router();
  auth->notifyListeners();
  ASSERT_TRUE(test::spinUntil([&] { return &router() != old.data(); }));
  // The new router exists before its page has to, so the page gets a wait of its own, with a null
  // check for the time in between.
  ASSERT_TRUE(test::spinUntil([&] {
    QWidget* page = app->view().currentPage();
    return page && page->objectName() == QLatin1String("accountDetails");
  }));
  EXPECT_EQ(router().location(), QStringLiteral("/account-details"));
  // The replaced router must really be destroyed, though this may happen some turns of the event
  // loop later.
  EXPECT_TRUE(test::spinUntil([&] { return old.isNull(); }));
}

// The last row is below "/teachers" yet expects an empty label, so a match on the beginning of the
// path would fail here.
TEST_F(AdminShellTest, DrawerMarksOnlyTheExactLocation) {
  start(namedPages(true));
  const struct {
    const char* location;
    const char* selected;
  } rows[] = {
      {"/home", "Home"},
      {"/teachers", "Teachers"},
      {"/students", "Students"},
      {"/billings", "Billing"},
      {"/account-details", "Account Details"},
      {"/teachers/add/multiple", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.location);
    QWidget* page = open(QString::fromLatin1(row.location));
    ASSERT_TRUE(page);
    // The page's parent is the outlet and the outlet's parent is the layout. If another widget
    // came between them, the cast would give null and the assertion would stop the test.
    auto* layout = qobject_cast<AdminLayout*>(page->parentWidget()->parentWidget());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->drawer()->selectedLabel(), QLatin1String(row.selected));
    EXPECT_EQ(layout->drawer()->width(), AdminLayout::kDrawerWidth);
    // Marking the entry does not open its group.
    EXPECT_FALSE(layout->drawer()->entry(QStringLiteral("Account Details"))->isVisible());
  }
  // The entries navigate.
  auto* layout = app->findChild<AdminLayout*>();
  // The loop ended at "/teachers/add/multiple", so reaching "/billings" shows that the click did
  // navigate.
  QTest::mouseClick(layout->drawer()->entry(QStringLiteral("Billing")), Qt::LeftButton);
  EXPECT_EQ(router().location(), QStringLiteral("/billings"));
}

// A bar over a signed-in user whose school's subscription ends `hoursLeft`
// from the fixed now (none: no such subscription).
class AdminShellDaysTest : public test::AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    // The bar measures the remaining time from this clock. With a fixed now, the day counts in the
    // table do not depend on when the test runs.
    auto clock = std::make_shared<Clock>();
    clock->now = [] { return kNow; };
    AppEnv::install<Clock>(clock);
  }
  // Each flag leaves out one level of user, school, subscription and expiry date, so the bar meets
  // a gap at every depth. Negative hours put the expiry in the past. Hours become whole seconds:
  // 12.5 days are 300 hours, or 1,080,000 seconds.
  void setExpiry(std::optional<double> hoursLeft, bool withSchool = true, bool withSubscription = true) {
    User user;
    user.id = 3;
    if (withSchool) {
      School school;
      if (withSubscription) {
        Subscription s;
        if (hoursLeft)
          s.expiryDate = json::fromQDateTime(kNow.addSecs(static_cast<qint64>(*hoursLeft * 3600)));
        school.subscription = s;
      }
      user.school = school;
    }
    auth->setUser(user);
  }
  // Static, so that the clock's lambda can read it without a capture, and in UTC, so that the
  // local time zone does not shift it.
  static inline const QDateTime kNow = QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
};

// Part days are dropped, not rounded: 5.9 gives 5. The low end is special, as 1.5 days already
// count as 0 and not as 1. A past or absent expiry gives 0 as well. Navy is expected at 12 days
// and red at 5 or fewer.
TEST_F(AdminShellDaysTest, DaysText) {
  const struct {
    const char* what;
    std::optional<double> hours;
    bool school, subscription;
    int days;
    QRgb color;
  } rows[] = {
      {"12.5 days", 12.5 * 24, true, true, 12, theme::kNavy},
      {"5.9 days", 5.9 * 24, true, true, 5, theme::kRed},
      {"1.5 days", 1.5 * 24, true, true, 0, theme::kRed},
      {"past", -30, true, true, 0, theme::kRed},
      {"no expiry", std::nullopt, true, true, 0, theme::kRed},
      {"no subscription", 100, true, false, 0, theme::kRed},
      {"no school", 100, false, false, 0, theme::kRed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    setExpiry(row.hours, row.school, row.subscription);
    // A new bar is made for each row because its colour depends on what it has shown before. It
    // gets the session alone; the other three parts of the context are null.
    AdminAppBar bar(QStringLiteral("Home"), AdminContext{auth, nullptr, nullptr, nullptr});
    EXPECT_EQ(bar.daysLabel()->text(), QStringLiteral("%1 Days to Go").arg(row.days));
    EXPECT_EQ(bar.daysColor().rgba(), row.color);
  }
  // Once red, the bar stays red for its life.
  setExpiry(3 * 24);
  AdminAppBar bar(QStringLiteral("Home"), AdminContext{auth, nullptr, nullptr, nullptr});
  setExpiry(12.5 * 24);
  // The text follows the new user while the colour does not: a fresh bar with the same 12.5 days
  // is navy, as the first row above shows.
  ASSERT_TRUE(test::spinUntil([&] { return bar.daysLabel()->text() == QStringLiteral("12 Days to Go"); }));
  EXPECT_EQ(bar.daysColor().rgba(), theme::kRed);
}

TEST_F(AdminShellTest, MenuEntriesVersionAndLogout) {
  signInAdmin();
  start();
  ASSERT_TRUE(open(QStringLiteral("/home")));
  auto* bar = app->view().currentPage()->findChild<AdminAppBar*>();
  ASSERT_TRUE(bar);

  // The application version belongs to the whole process, so it is put back after the loop for the
  // tests that follow.
  const QString saved = QCoreApplication::applicationVersion();
  // The entry's text is worked out at each call of `menuItems()`, so one bar can be asked under
  // both versions. An empty version reads "Unknown".
  for (const QString& version : {QString(), QStringLiteral("1.4.0")}) {
    SCOPED_TRACE(version.toStdString());
    QCoreApplication::setApplicationVersion(version);
    const QList<QVariantMap> items = bar->menuItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].value(QStringLiteral("name")).toString(), QStringLiteral("Account Details"));
    EXPECT_EQ(items[1].value(QStringLiteral("value")).toString(), QStringLiteral("logout"));
    EXPECT_EQ(items[2].value(QStringLiteral("name")).toString(),
              QStringLiteral("Version : ") + (version.isEmpty() ? QStringLiteral("Unknown") : version));
    EXPECT_FALSE(items[2].value(QStringLiteral("enable")).toBool());
  }
  QCoreApplication::setApplicationVersion(saved);
  // The menu comes back without another owner, hence the unique_ptr. Its last action is the
  // version entry, which is there to be read and not chosen.
  std::unique_ptr<QMenu> menu(bar->accountDropdown()->makeMenu());
  EXPECT_FALSE(menu->actions().last()->isEnabled());

  // "Account Details" pushes the page; the bar then offers the way back.
  bar->onMenuChoice(QStringLiteral("account"));
  EXPECT_EQ(router().location(), QStringLiteral("/account-details"));
  EXPECT_TRUE(router().canPop());

  int errors = 0;
  QObject::connect(&router(), &router::Router::error, app.get(), [&] { ++errors; });
  ASSERT_TRUE(
      test::spinUntil([&] { return app->view().currentPage()->findChild<AdminAppBar*>() != nullptr; }));
  // The pushed page has a bar of its own. The lookup is repeated so that logout is chosen on the
  // bar of the page now shown.
  bar = app->view().currentPage()->findChild<AdminAppBar*>();
  int notified = 0;
  QObject::connect(auth, &Notifier::changed, app.get(), [&] { ++notified; });
  bar->onMenuChoice(QStringLiteral("logout"));
  // Logout finishes after `onMenuChoice` has returned; the session's notification marks the point
  // from which its state can be checked.
  ASSERT_TRUE(test::spinUntil([&] { return notified > 0; }));
  EXPECT_FALSE(auth->isLoggedIn());
  const auto stored = test::await(AppStorageService().token());
  // There are two levels to tell apart: the outer value says that the storage could be read, the
  // inner one whether it holds a token. An unreadable storage must not pass for a cleared one.
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->has_value());
  // The admin app does not look for a "/" of its own.
  EXPECT_EQ(errors, 0);
}

// The drawer's password change signs out, and its confirmation is shown on
// the window, which outlives the admin app.
TEST_F(AdminShellTest, DrawerPasswordChangeSignsOutAndConfirmsOnTheWindow) {
  signInAdmin();
  QWidget window;
  window.resize(1280, 800);
  AdminPages pages = namedPages(true);
  // The app is a child of the window, so the window deletes it. The lambda wraps the fixture's own
  // `auth`, which lets the last line of the test see the sign-out.
  auto* adminApp = new AdminApp(
      *scope, [this] { return std::make_shared<AppSignInSession>(auth); }, pages, &window);
  (new QVBoxLayout(&window))->addWidget(adminApp);
  // A child counts as visible only when its window is shown, and the wait for the dialog below
  // asks for visibility.
  window.show();
  ASSERT_TRUE(test::spinUntil([&] { return adminApp->findChild<AdminLayout*>() != nullptr; }));
  auto* drawer = adminApp->findChild<AdminLayout*>()->drawer();
  // The reset entry sits in the settings group, so the group is opened before the entry is
  // clicked.
  drawer->settingsToggle()->click();
  QTest::mouseClick(drawer->entry(QStringLiteral("Reset Your Password")), Qt::LeftButton);
  PopupForm* dialog = nullptr;
  // The assignment inside the condition keeps the dialog for the steps after the wait; the lookup
  // is null until the dialog exists.
  ASSERT_TRUE(
      test::spinUntil([&] { return (dialog = drawer->findChild<PopupForm*>()) && dialog->isVisible(); }));
  auto* form = dialog->findChild<ResetPasswordForm*>();
  ASSERT_TRUE(form);
  form->currentPasswordField()->setText(QStringLiteral("admin123"));
  form->newPasswordField()->setText(QStringLiteral("admin12345"));
  form->confirmPasswordField()->setText(QStringLiteral("admin12345"));
  form->submit(dialog);
  // The confirmation comes once the sign-out is done.
  ASSERT_TRUE(test::spinUntil([&] {
    // The snack bar is looked up on the window and not on the admin app, and `current()` is null
    // as long as nothing is shown.
    const auto* snack = SnackBar::of(&window)->current();
    return snack && snack->message() == QStringLiteral("Your password has been changed.");
  }));
  EXPECT_EQ(SnackBar::of(&window)->currentDuration(), std::chrono::seconds(20));
  EXPECT_FALSE(auth->isLoggedIn());
}

}  // namespace
}  // namespace ovk::admin
