// Every page of the sign-in pages, the student app and the admin app, and the
// dialogs and menus one click away from them, as the demo shows them: each
// must pass the layout check at the three window sizes (the same executable
// runs again at a scale of 150 %, see CMakeLists.txt), and a dialog or menu
// must lie inside the window that opened it. Another test runs the table
// with the demo's names at 60 characters and adds the pages that show a
// server's long error message; a third the people pages of a school of
// 10,000, at one scale.

#include "core/models/class_model.h"
#include "core/models/subject.h"
#include "core/models/topic.h"
#include "core/platform/scope/app_scope.h"
#include "core/providers/auth_provider.h"
#include "core/providers/class_provider.h"
#include "core/providers/subject_provider.h"
#include "core/providers/topic_provider.h"
#include "core/services/class_service.h"
#include "core/student/flows/route_args.h"
#include "model/demo_run.h"
#include "model/people_demo.h"
#include "support/layout_check.h"
#include "support/legacy_flow_fixture.h"
#include "support/school_plan_sample.h"
#include "support/screenshot.h"
#include "support/student_fixture.h"
#include "ui/admin/admin_app.h"
#include "ui/admin/billing/list/billing.h"
#include "ui/admin/components/app_bar/app_bar.h"
#include "ui/admin/drawer/components/drawer_button.h"
#include "ui/admin/drawer/drawer.h"
#include "ui/admin/payment/subscribe_screen.h"
#include "ui/admin/people/add_person_form.h"
#include "ui/admin/people/people_list.h"
#include "ui/admin/people/people_table.h"
#include "ui/platform/router/router_view.h"
#include "ui/routes/app_router.h"
#include "ui/screens/authenticate/login.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/checkout/checkout_widgets.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/simple_popup_menu/simple_popup_menu.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/legacy/grid_widget.h"
#include "ui/student/routes/student_router.h"
#include "ui/student/screens/account/account_details.h"
#include "ui/student/screens/home/student_homepage_screen.h"
#include "ui/student/screens/landing/components/pin_dialogs.h"
#include "ui/student/shared/components/account_menu_button.h"
#include "ui/student/student_app.h"
#include "ui/wrapper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <iostream>
#include <mutex>

namespace ovk {
namespace {

using namespace std::chrono_literals;

const QSize kSizes[] = {QSize(900, 700), QSize(1280, 800), QSize(1920, 1080)};

enum class App { SignIn, Student, Admin };

const char* appName(App app) {
  switch (app) {
    case App::SignIn:
      return "sign-in";
    case App::Student:
      return "student";
    case App::Admin:
      return "admin";
  }
  return "";
}

class RouteLayout;

// One screen of the table: the page at `location`, reached by `steps` from
// the signed-in app's current state, or (with `opens`) a dialog or menu one
// click away from that page.
struct Row {
  App app;
  const char* location;  // the route's location, the name of the row
  // How a person gets there, for the failure message; where a click would
  // only push the route, the row goes there by the router.
  const char* steps;
  std::function<bool(RouteLayout&)> go;
  const char* opens = nullptr;  // the dialog or menu the last step opens (a window over the main one)
  // A fault another change mends: its problems are printed, not failed.
  const char* knownFault = nullptr;
  int knownAtWidth = 0;        // the fault shows at this width only (0: at every width)
  const char* part = nullptr;  // a part of the page the steps open, for the pictures' names
};

class RouteLayout : public test::LegacyFlowTest {
 protected:
  void SetUp() override {
    LegacyFlowTest::SetUp();
    // A menu or dialog is kept on its screen: on a screen smaller than the
    // window, one past the window's edge would not show.
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    ASSERT_TRUE(screen.width() >= 1920 && screen.height() >= 1080)
        << "the screen is " << screen.width() << "x" << screen.height()
        << "; run through ctest, which gives the offscreen platform layout/screen.json";
    theme::loadAppFonts();
    auto source = std::make_unique<test::FakeConnectivity>();
    AppEnv::install(std::make_shared<ConnectivityService>(std::move(source)));
    ASSERT_TRUE(test::await(ConnectivityService::instance().init()));
    std::lock_guard lock(server.modelMutex());
    dev::addDemoRunData(server.model());
  }
  void TearDown() override {
    closePopups();
    wrapper.reset();
    LegacyFlowTest::TearDown();
  }

 public:
  using LegacyFlowTest::server;  // rows script replies

  // Settles pending layouts, rebuilds and deferred deletions.
  static void settle() { test::settleLayouts(); }
  // The window's loaders are all gone (what a page shows while it loads).
  bool loaded() const {
    for (QWidget* w : wrapper->findChildren<QWidget*>()) {
      const auto* busy = qobject_cast<BusyButton*>(w);
      const auto* ring = qobject_cast<SpinningRing*>(w);
      const bool loader =
          (ring && !ring->hasTrack()) || qobject_cast<DefaultLoaderWidget*>(w) || (busy && busy->isLoading());
      if (loader && w->isVisible()) return false;
    }
    return true;
  }
  // A page may start loading on a later turn: loaded once settled.
  bool waitLoaded() {
    for (int round = 0; round < 5; ++round) {
      if (!test::spinUntil([&] { return loaded(); })) return false;
      settle();
      if (loaded()) return true;
    }
    return false;
  }

  void startApp() {
    wrapper = std::make_unique<Wrapper>();
    wrapper->resize(1280, 800);
    wrapper->show();
    ASSERT_TRUE(test::spinUntil([&] { return rootPage() == QStringLiteral("auth"); }))
        << rootPage().toStdString();
  }
  AuthProvider& auth() { return wrapper->scope().get<AuthProvider>(); }
  router::Router& rootRouter() { return wrapper->scope().get<AppRouter>().router(); }
  QString rootPage() const {
    QWidget* page = wrapper->view().currentPage();
    return page ? page->objectName() : QString();
  }
  student::StudentApp* studentApp() const { return wrapper->findChild<student::StudentApp*>(); }
  admin::AdminApp* adminApp() const { return wrapper->findChild<admin::AdminApp*>(); }
  router::Router* appRouter(App app) {
    if (app == App::Student) return studentApp() ? &studentApp()->appRouter().router() : nullptr;
    if (app == App::Admin) return adminApp() ? &adminApp()->appRouter().router() : nullptr;
    return &rootRouter();
  }
  router::RouterView* appView(App app) {
    if (app == App::Student) return studentApp() ? &studentApp()->view() : nullptr;
    if (app == App::Admin) return adminApp() ? &adminApp()->view() : nullptr;
    return &wrapper->view();
  }
  template <typename T>
  T* find(const QString& name = {}) const {
    for (T* w : wrapper->findChildren<T*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }

  // Signs in through the sign-in page as a person would.
  bool signIn(const char* email, const char* password, App app) {
    if (appView(app) && appView(app)->currentPage()) return true;  // the session the rows share
    if (!signOut() || !go(App::SignIn, QStringLiteral("/login"))) return false;
    auto* login = find<LoginWidget>();
    if (!login) return false;
    login->identifierField()->setText(QString::fromLatin1(email));
    login->passwordField()->setText(QString::fromLatin1(password));
    login->submit();
    const bool in = test::spinUntil([&] { return appView(app) && appView(app)->currentPage(); });
    if (in && app == App::Student) test::spinUntil([&] { return studentApp()->startUpDone(); });
    return in && waitLoaded();
  }
  bool signOut() {
    if (!auth().isLoggedIn()) return true;
    test::await(auth().logout());
    return test::spinUntil([&] { return rootPage() == QStringLiteral("auth"); });
  }

  // Goes to `location` in `app` and waits for its page and its data.
  bool go(App app, const QString& location, std::any extra = {}) {
    router::Router* r = appRouter(app);
    if (!r) return false;
    const QPointer<QWidget> before = r->location() == location ? nullptr : page(app);
    r->go(location, std::move(extra));
    return waitFor(app, location, before);
  }
  // Waits for the page at `location`, made after `before` (the page shown
  // when the step began; the router's location changes before its view).
  bool waitFor(App app, const QString& location, const QPointer<QWidget>& before = nullptr) {
    const bool there = test::spinUntil([&] {
      router::Router* r = appRouter(app);
      QWidget* now = page(app);
      return r && now && now != before.data() && r->location() == location && now->isVisible();
    });
    return there && waitLoaded();
  }
  QWidget* page(App app) {
    router::RouterView* v = appView(app);
    return v ? v->currentPage() : nullptr;
  }
  QString location(App app) {
    router::Router* r = appRouter(app);
    return r ? r->location() : QString();
  }
  template <typename Args>
  const Args* extraOf(App app) {
    router::Router* r = appRouter(app);
    return r ? std::any_cast<Args>(&r->current().extra) : nullptr;
  }

  static void click(QWidget* w) {
    if (w) QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  // Clicks the visible widget named `name` (a button or a tile).
  bool clickNamed(const QString& name) {
    QWidget* w = nullptr;
    if (!test::spinUntil([&] { return (w = find<QWidget>(name)) && w->isEnabled(); })) return false;
    click(w);
    return true;
  }

  // The windows over the main one: dialogs, menus, popups.
  QList<QWidget*> popups() const {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != wrapper.get() && w->isVisible() && !w->inherits("QToolTip") && !w->inherits("QTipLabel"))
        out << w;
    }
    return out;
  }
  bool waitPopup() {
    const bool shown = test::spinUntil([&] { return !popups().isEmpty(); });
    settle();
    return shown;
  }
  void closePopups() {
    for (int round = 0; round < 3; ++round) {
      const auto open = popups();
      if (open.isEmpty()) return;
      for (QWidget* w : open) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
          dialog->reject();
        else
          w->close();
      }
      settle();
    }
  }

  // The problems of the window and of every window over it at `size`.
  QList<test::LayoutProblem> check(QSize size, const QString& shot) {
    wrapper->resize(size);
    settle();
    QList<test::LayoutProblem> problems;
    if (wrapper->size() != size) {
      problems.append({QStringLiteral("the window is %1x%2").arg(wrapper->width()).arg(wrapper->height()),
                       QStringLiteral("the main window")});
    }
    problems += test::checkLayout(wrapper.get());
    test::savePicture(wrapper->grab(), shot);
    const QRect window(wrapper->mapToGlobal(QPoint(0, 0)), wrapper->size());
    int n = 0;
    for (QWidget* popup : popups()) {
      const QRect frame = popup->frameGeometry();
      if (!window.contains(frame)) {
        problems.append({QStringLiteral("past the window's edge at %1,%2 %3x%4")
                             .arg(frame.x() - window.x())
                             .arg(frame.y() - window.y())
                             .arg(frame.width())
                             .arg(frame.height()),
                         QString::fromLatin1(popup->metaObject()->className())});
      }
      // A dialog could grow to the window's width: no text of it is cut where that would show it.
      problems += test::checkLayout(popup, std::max(0, wrapper->width() - popup->width()));
      test::savePicture(popup->grab(), shot + QStringLiteral("-popup%1").arg(n++));
    }
    return problems;
  }

  // Runs the table: each row's steps, then the check at every size. The
  // rows of one app share its session.
  void run(const std::vector<Row>& rows, const QString& prefix) {
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString suffix = scale.isEmpty() ? QString() : QStringLiteral("-x") + scale;
    for (const Row& row : rows) {
      const char* part = row.opens ? row.opens : row.part;
      const QString name = QString::fromLatin1(appName(row.app)) + QString::fromLatin1(row.location) +
                           (part ? QStringLiteral("+") + QString::fromLatin1(part) : QString());
      SCOPED_TRACE(testing::Message() << name.toStdString() << " (" << row.steps << ")");
      for (const QSize size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << suffix.toStdString());
        // Opened in a window of that size, as a person would see it.
        closePopups();
        wrapper->resize(size);
        settle();
        if (!row.go(*this)) {
          ADD_FAILURE() << "could not reach it; at " << location(row.app).toStdString();
          continue;
        }
        if (row.opens && !waitPopup()) {
          ADD_FAILURE() << row.opens << " did not open";
          continue;
        }
        QString file = prefix + name + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height()) + suffix;
        file.replace(QLatin1Char('/'), QLatin1Char('_'));
        const auto problems = check(size, file);
        const bool known = row.knownFault && (row.knownAtWidth == 0 || row.knownAtWidth == size.width());
        if (known) {
          if (!problems.isEmpty())
            std::cout << "[ known    ] " << name.toStdString() << " at " << size.width() << ": "
                      << row.knownFault << "\n"
                      << test::describe(problems).toStdString() << "\n";
          continue;
        }
        EXPECT_TRUE(problems.isEmpty()) << test::describe(problems).toStdString();
      }
    }
    closePopups();
  }

  std::unique_ptr<Wrapper> wrapper;
  ProfileCard card;  // the profile the student rows show, once chosen
};

// Steps shared by rows.
bool toRoot(RouteLayout& t, const char* location) { return t.go(App::SignIn, QString::fromLatin1(location)); }
bool toStudent(RouteLayout& t, const char* location, std::any extra = {}) {
  return t.go(App::Student, QString::fromLatin1(location), std::move(extra));
}
bool toAdmin(RouteLayout& t, const char* location) { return t.go(App::Admin, QString::fromLatin1(location)); }

QWidget* amaniTile(RouteLayout& t) {
  for (QWidget* w : t.wrapper->findChildren<QWidget*>(QStringLiteral("profile-card-tile")))
    if (w->property("profileId").toString() == QLatin1String("p-1") && w->isVisible()) return w;
  return nullptr;
}

// The chooser, then Amani's tile and her PIN: her home page.
bool chooseAmani(RouteLayout& t) {
  if (!toStudent(t, "/")) return false;
  QWidget* tile = nullptr;
  if (!test::spinUntil([&] { return (tile = amaniTile(t)); })) return false;
  const QPointer<QWidget> chooser = t.page(App::Student);
  RouteLayout::click(tile);
  student::EnterPinDialog* pin = nullptr;
  if (!test::spinUntil(
          [&] { return (pin = t.wrapper->findChild<student::EnterPinDialog*>()) && pin->isVisible(); }))
    return false;
  for (int i = 0; i < 4; ++i) QTest::keyClick(pin->pinRow()->box(i), "1234"[i]);
  if (!t.waitFor(App::Student, QStringLiteral("/student-home"), chooser)) return false;
  const auto* card = t.extraOf<ProfileCard>(App::Student);
  if (!card) return false;
  t.card = *card;
  return true;
}

bool withCard(RouteLayout& t, const char* location) {
  if (t.card.profile.id.isEmpty() && !chooseAmani(t)) return false;
  return toStudent(t, location, t.card);
}

// The legacy flow's class as a download leaves it: Grade 4 active with its
// first subject and the topic `topicId`. (Its lesson page plays video
// through OpenGL, which the offscreen platform lacks: the display tests
// look at it.)
bool withLegacyClass(RouteLayout& t, qint64 topicId) {
  AppScope& scope = t.wrapper->scope();
  auto fetched = test::await(ClassService().getClassesWithSubjects());
  if (!fetched || !fetched->succeeded()) return false;
  auto& classes = scope.get<ClassProvider>();
  if (!test::await(classes.updateClasses(fetched->value()))) return false;
  const auto grade4 = classes.classes()->at(0);
  if (!test::await(classes.setClass(grade4))) return false;
  const auto maths = grade4->subjects->at(0);
  if (!test::await(scope.get<SubjectProvider>().setActiveSubject(maths))) return false;
  for (const auto& topic : *maths->topics)
    if (topic->id == topicId) return test::await(scope.get<TopicProvider>().setTopic(topic));
  return false;
}

// Clicks `w` and waits for the page at a location starting with `prefix`.
bool clickTo(RouteLayout& t, App app, QWidget* w, const char* prefix) {
  if (!w) return false;
  const QPointer<QWidget> from = t.page(app);
  RouteLayout::click(w);
  const bool there = test::spinUntil([&] {
    QWidget* now = t.page(app);
    return now && now != from.data() && now->isVisible() && t.location(app).startsWith(QLatin1String(prefix));
  });
  return there && t.waitLoaded();
}

// The legacy flow's Geometry topic with its notes, quiz and syllabus.
bool toGeometry(RouteLayout& t) { return withLegacyClass(t, 311) && toStudent(t, "/topic/311"); }

// The Geometry topic, then the tile of its lesson `title`.
bool openLegacyLesson(RouteLayout& t, const char* title) {
  if (!toGeometry(t)) return false;
  for (auto* tile : t.wrapper->findChildren<student::legacy::LessonTileWidget*>()) {
    if (tile->isVisible() && tile->title() == QLatin1String(title))
      return clickTo(t, App::Student, tile, "/lesson/show/page");
  }
  return false;
}

// The profile page's PIN card: the current PIN typed, then Remove PIN.
bool askRemovePin(RouteLayout& t) {
  if (!withCard(t, "/profile")) return false;
  auto* pins = t.find<student::ProfilePinCard>();
  if (!pins) return false;
  for (int i = 0; i < 4; ++i) QTest::keyClick(pins->row(student::ProfilePinCard::Current)->box(i), "1234"[i]);
  RouteLayout::click(pins->removeButton());
  return true;
}

// The checkout's tab bar, then its card tab.
bool pressCardTab(RouteLayout& t) {
  auto* tabs = t.find<CheckoutTabs>();
  if (!tabs) return false;
  // The page as it looks, without the demo's paying on opening it: a payment
  // would renew the session's state under the next size's walk.
  t.server.script("GET", "/checkout/card/:id",
                  dev::Reply::text(200, "<!doctype html><title>Card checkout</title><h1>Card checkout</h1>",
                                   "text/html"));
  RouteLayout::click(tabs->bar());  // focus, then the tab itself
  QTest::mouseClick(tabs->bar(), Qt::LeftButton, {}, tabs->bar()->tabRect(CheckoutTabs::kCard).center());
  return tabs->currentIndex() == CheckoutTabs::kCard && t.waitLoaded();
}

// Home, then its Continue button: the player on the last lesson.
bool continueLesson(RouteLayout& t) {
  if (!withCard(t, "/student-home")) return false;
  auto* home = t.find<student::StudentHomepageScreen>();
  if (home && home->menuOpen()) home->toggleLevelsMenu();
  QWidget* go = nullptr;
  if (!test::spinUntil([&] { return (go = t.find<QWidget>(QStringLiteral("continue"))); })) return false;
  const QPointer<QWidget> from = t.page(App::Student);
  RouteLayout::click(go);
  return t.waitFor(App::Student, QStringLiteral("/lesson-player"), from);
}

student::TopicLessonsArgs mathematics(const ProfileCard& card) {
  ProgramLevel level;
  level.id = QStringLiteral("1");
  level.name = QStringLiteral("Grade 4");
  Unit unit;
  unit.id = QStringLiteral("1");
  unit.name = QStringLiteral("Mathematics");
  return {card, level, unit, QStringLiteral("211")};
}

student::CheckoutArgs monthly(const ProfileCard& card) {
  student::CheckoutArgs args;
  args.profileId = card.profile.id;
  args.program.id = QStringLiteral("1");
  args.program.code = QStringLiteral("UPPER-PRIMARY");
  args.program.name = QStringLiteral("Upper Primary");
  args.plan.id = QStringLiteral("ps-1");
  args.plan.name = QStringLiteral("monthly");
  args.plan.price = 1500;
  args.plan.durationSeconds = 30 * 24 * 3600;
  args.plan.currency = QStringLiteral("KES");
  return args;
}

bool clickAccountMenu(RouteLayout& t) {
  auto* button = t.find<AccountMenuButton>();
  RouteLayout::click(button);
  return button != nullptr;
}

bool clickAdminAccount(RouteLayout& t) {
  auto* bar = t.find<admin::AdminAppBarFrame>();
  if (!bar) return false;
  RouteLayout::click(bar->accountDropdown());
  return true;
}

// Chooses the entry `value` of the people list's Add menu.
bool chooseAdd(RouteLayout& t, const char* value) {
  SimplePopupMenu* add = nullptr;
  if (!test::spinUntil([&] { return (add = t.find<SimplePopupMenu>(QStringLiteral("people-add"))); }))
    return false;
  QMenu* menu = add->buildMenu();
  const QList<QAction*> actions = menu->actions();
  const int index = QString::fromLatin1(value) == QLatin1String("single") ? 0 : 2;
  if (index < actions.size()) actions[index]->trigger();
  menu->deleteLater();
  return index < actions.size();
}

std::vector<Row> signInRows() {
  return {
      {App::SignIn, "/authenticate", "start", [](RouteLayout& t) { return toRoot(t, "/authenticate"); }},
      {App::SignIn, "/login", "Sign in", [](RouteLayout& t) { return toRoot(t, "/login"); }},
      {App::SignIn, "/sign-up", "Create account", [](RouteLayout& t) { return toRoot(t, "/sign-up"); }},
      {App::SignIn, "/reset-password", "Forgot password",
       [](RouteLayout& t) { return toRoot(t, "/reset-password"); }},
  };
}

std::vector<Row> studentRows() {
  return {
      {App::Student, "/", "sign in as the demo learner",
       [](RouteLayout& t) {
         return t.signIn("student@ovk.test", "student123", App::Student) && toStudent(t, "/");
       }},
      {App::Student, "/", "press Amani's tile",
       [](RouteLayout& t) {
         QWidget* tile = nullptr;
         if (!toStudent(t, "/") || !test::spinUntil([&] { return (tile = amaniTile(t)); })) return false;
         RouteLayout::click(tile);
         return true;
       },
       "enter-pin"},
      {App::Student, "/", "press Add profile",
       [](RouteLayout& t) { return toStudent(t, "/") && t.clickNamed(QStringLiteral("add-profile")); },
       "add-profile"},
      {App::Student, "/", "press the account button",
       [](RouteLayout& t) { return toStudent(t, "/") && clickAccountMenu(t); }, "account-menu"},
      {App::Student, "/", "press Baraka's tile (no PIN yet)",
       [](RouteLayout& t) {
         QWidget* tile = nullptr;
         const auto baraka = [&] {
           for (QWidget* w : t.wrapper->findChildren<QWidget*>(QStringLiteral("profile-card-tile")))
             if (w->property("profileId").toString() == QLatin1String("p-2") && w->isVisible()) return w;
           return static_cast<QWidget*>(nullptr);
         };
         if (!toStudent(t, "/") || !test::spinUntil([&] { return (tile = baraka()); })) return false;
         RouteLayout::click(tile);
         return true;
       },
       "create-pin"},
      {App::Student, "/student-home", "Amani, PIN 1234", chooseAmani},
      {App::Student, "/student-home", "press the levels button",
       [](RouteLayout& t) {
         if (!withCard(t, "/student-home")) return false;
         auto* home = t.find<student::StudentHomepageScreen>();
         if (home && !home->menuOpen()) home->toggleLevelsMenu();
         return home != nullptr && t.waitLoaded();
       },
       nullptr, nullptr, 0, "levels-menu"},
      {App::Student, "/student-home", "press the account button",
       [](RouteLayout& t) { return withCard(t, "/student-home") && clickAccountMenu(t); }, "account-menu"},
      {App::Student, "/lesson-player", "home, Continue", continueLesson},
      {App::Student, "/lesson-player", "press Download lesson",
       [](RouteLayout& t) {
         return (t.location(App::Student) == QLatin1String("/lesson-player") || continueLesson(t)) &&
                t.clickNamed(QStringLiteral("download-lesson"));
       },
       "download-lesson"},
      {App::Student, "/topic-lessons", "home, Grade 4, Mathematics, Decimals",
       [](RouteLayout& t) {
         return withCard(t, "/student-home") && toStudent(t, "/topic-lessons", mathematics(t.card));
       }},
      {App::Student, "/topic-lessons", "press Download topic",
       [](RouteLayout& t) {
         return withCard(t, "/student-home") && toStudent(t, "/topic-lessons", mathematics(t.card)) &&
                t.clickNamed(QStringLiteral("topic-download"));
       },
       "topic-download"},
      {App::Student, "/bookmarks", "account menu, Bookmarks",
       [](RouteLayout& t) { return withCard(t, "/bookmarks"); }},
      {App::Student, "/history", "account menu, History",
       [](RouteLayout& t) { return withCard(t, "/history"); }},
      {App::Student, "/billing", "account menu, Billing",
       [](RouteLayout& t) { return withCard(t, "/billing"); }},
      {App::Student, "/profile", "account menu, My profile",
       [](RouteLayout& t) { return withCard(t, "/profile"); }},
      {App::Student, "/profile", "type the current PIN, press Remove PIN", askRemovePin, "remove-pin"},
      {App::Student, "/payment", "home, Renew subscription",
       [](RouteLayout& t) {
         return withCard(t, "/student-home") && toStudent(t, "/payment", t.card.profile.id);
       }},
      {App::Student, "/payment", "press About us",
       [](RouteLayout& t) {
         return withCard(t, "/student-home") && toStudent(t, "/payment", t.card.profile.id) &&
                t.clickNamed(QStringLiteral("about-us"));
       },
       "about-us"},
      {App::Student, "/checkout", "programme picker, Upper Primary, monthly",
       [](RouteLayout& t) {
         return withCard(t, "/student-home") && toStudent(t, "/checkout", monthly(t.card));
       }},
      {App::Student, "/checkout", "programme picker, Upper Primary, monthly, Card & others",
       [](RouteLayout& t) {
         return withCard(t, "/student-home") && toStudent(t, "/checkout", monthly(t.card)) && pressCardTab(t);
       },
       nullptr, nullptr, 0, "card-tab"},
      {App::Student, "/files/delete", "legacy flow, Delete files",
       [](RouteLayout& t) { return toStudent(t, "/files/delete"); }},
      {App::Student, "/download", "legacy flow, Download",
       [](RouteLayout& t) { return toStudent(t, "/download"); }},
      {App::Student, "/topic/301", "legacy flow, a topic",
       [](RouteLayout& t) { return toStudent(t, "/topic/301"); }},
      {App::Student, "/subject/301", "legacy flow, a subject",
       [](RouteLayout& t) { return toStudent(t, "/subject/301"); }},
      {App::Student, "/topic/311", "legacy flow, the class downloaded, a topic with documents",
       [](RouteLayout& t) { return withLegacyClass(t, 311) && toStudent(t, "/topic/311"); }},
      {App::Student, "/lesson/show", "legacy flow, a lesson's viewer",
       [](RouteLayout& t) { return toStudent(t, "/lesson/show"); }},
      {App::Student, "/notes/:title", "legacy flow, the class downloaded, Geometry, Notes",
       [](RouteLayout& t) {
         return toGeometry(t) &&
                clickTo(t, App::Student, t.find<QWidget>(QStringLiteral("document-notes")), "/notes/");
       }},
      {App::Student, "/lesson/show-file", "legacy flow, a file's viewer (reached by its path only)",
       [](RouteLayout& t) {
         if (!toGeometry(t)) return false;
         const auto topic = t.wrapper->scope().get<TopicProvider>().activeTopic();
         return topic && topic->notes && toStudent(t, "/lesson/show-file", topic->notes);
       }},
      {App::Student, "/lesson/show/page", "legacy flow, Geometry, a video lesson",
       [](RouteLayout& t) { return openLegacyLesson(t, "Perimeter of shapes"); }},
      {App::Student, "/lesson/show/page", "legacy flow, Geometry, an audio lesson",
       [](RouteLayout& t) { return openLegacyLesson(t, "Shapes song"); }, nullptr, nullptr, 0, "audio"},
      {App::Student, "/error/contact-admin", "a learner without a school's programme",
       [](RouteLayout& t) { return toStudent(t, "/error/contact-admin"); }},
      {App::Student, "/error/general", "a failure at start",
       [](RouteLayout& t) { return toStudent(t, "/error/general"); }},
  };
}

// The delete dialog of the first row of the people page at `location`.
Row peopleDeleteRow(const char* location, const char* knownFault = nullptr, int knownAtWidth = 0) {
  return {App::Admin,
          location,
          "press a row's delete button",
          [location](RouteLayout& t) {
            if (!toAdmin(t, location)) return false;
            auto* table = t.find<admin::PeopleTableView>();
            if (!table || !test::spinUntil([&] { return table->model()->rowCount() > 0; })) return false;
            Q_EMIT table->deleteClicked(0);  // the button a cell paints
            return true;
          },
          "people-delete",
          knownFault,
          knownAtWidth};
}

// The dialogs of the students' and the teachers' pages.
std::vector<Row> peopleDialogRows() {
  // The Add button's menu runs modally: the rows choose its entry directly.
  const auto add = [](const char* location, const char* choice, const char* opens, const char* knownFault) {
    return Row{App::Admin,
               location,
               "Add, then its entry",
               [location, choice](RouteLayout& t) { return toAdmin(t, location) && chooseAdd(t, choice); },
               opens,
               knownFault};
  };
  return {
      add("/students", "single", "person-form", nullptr),
      add("/students", "csv", "csv-import", nullptr),
      peopleDeleteRow("/students"),
      add("/teachers", "single", "person-form", nullptr),
      add("/teachers", "csv", "csv-import", nullptr),
      peopleDeleteRow("/teachers"),
  };
}

std::vector<Row> adminRows() {
  std::vector<Row> rows{
      {App::Admin, "/account-details", "sign in as the demo administrator",
       [](RouteLayout& t) {
         return t.signIn("admin@ovk.test", "admin123", App::Admin) && toAdmin(t, "/account-details");
       }},
      {App::Admin, "/account-details", "press the account button",
       [](RouteLayout& t) { return toAdmin(t, "/account-details") && clickAdminAccount(t); },
       "account-dropdown"},
      {App::Admin, "/account-details", "the drawer's Settings, then Reset Your Password",
       [](RouteLayout& t) {
         if (!toAdmin(t, "/account-details")) return false;
         auto* drawer = t.find<admin::AdminDrawer>();
         QAbstractButton* entry = drawer ? drawer->entry(QStringLiteral("Reset Your Password")) : nullptr;
         if (!entry) return false;
         if (!entry->isVisible()) RouteLayout::click(drawer->settingsToggle());
         RouteLayout::click(entry);
         return true;
       },
       "change-password"},
  };
  for (const char* location :
       {"/home", "/notes", "/teachers", "/teachers/add/single", "/teachers/add/multiple", "/students",
        "/students/add/single", "/students/add/multiple", "/billings"}) {
    rows.push_back({App::Admin, location, "the drawer's entry",
                    [location](RouteLayout& t) { return toAdmin(t, location); }});
  }
  rows.push_back({App::Admin, "/billings", "the bar's page 2: the running subscription's payment",
                  [](RouteLayout& t) {
                    if (!toAdmin(t, "/billings")) return false;
                    auto* list = t.find<admin::BillingList>();
                    return list && test::await(list->getData(2)) && t.waitLoaded();
                  },
                  nullptr, nullptr, 0, "page-2"});
  for (Row& row : peopleDialogRows()) rows.push_back(std::move(row));
  rows.push_back(
      {App::Admin, "/payment", "Renew subscription", [](RouteLayout& t) { return toAdmin(t, "/payment"); }});
  rows.push_back({App::Admin, "/payment", "Renew subscription, a plan, Next, Card & others",
                  [](RouteLayout& t) {
                    if (!toAdmin(t, "/payment")) return false;
                    auto* screen = t.find<admin::AdminSubscribeScreen>();
                    if (!screen) return false;
                    screen->toPayment(test::formTwoSmall(), test::formTwoScope());
                    return t.waitLoaded() && pressCardTab(t);
                  },
                  nullptr, nullptr, 0, "card-tab"});
  return rows;
}

TEST_F(RouteLayout, EveryPageDialogAndMenuHoldsAtEverySize) {
  {
    std::lock_guard lock(server.modelMutex());
    // A first name of nine letters, as an administrator's may be.
    server.model().userByEmail("admin@ovk.test")->firstName = "Josephine";
  }
  ASSERT_NO_FATAL_FAILURE(startApp());
  std::vector<Row> rows = signInRows();
  for (auto& more : {studentRows(), adminRows()}) rows.insert(rows.end(), more.begin(), more.end());
  run(rows, QStringLiteral("routes-"));
}

// The people pages of a school of 10,000 students and 200 teachers, at their
// first and last pages, and the dialog that names one of them.
std::vector<Row> largeSchoolRows() {
  const auto lastPage = [](const char* location) {
    return [location](RouteLayout& t) {
      if (!toAdmin(t, location)) return false;
      auto* list = t.find<admin::PeopleList>();
      return list && test::await(list->getData(list->pages().lastPage())) && t.waitLoaded();
    };
  };
  return {
      {
          App::Admin,
          "/students",
          "sign in as the demo administrator, Students",
          [](RouteLayout& t) {
            return t.signIn("admin@ovk.test", "admin123", App::Admin) && toAdmin(t, "/students");
          },
      },
      {App::Admin, "/students", "the bar's last page", lastPage("/students"), nullptr, nullptr, 0,
       "last-page"},
      peopleDeleteRow("/students"),
      {App::Admin, "/teachers", "the drawer's entry", [](RouteLayout& t) { return toAdmin(t, "/teachers"); }},
      {App::Admin, "/teachers", "the bar's last page", lastPage("/teachers"), nullptr, nullptr, 0,
       "last-page"},
      peopleDeleteRow("/teachers"),
  };
}

// The people pages at a real school's size. Its data are built once, and it
// runs at one scale: its pages are those of the demo, with more rows.
TEST_F(RouteLayout, ASchoolOfTenThousandHoldsAtEverySize) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "runs at a scale of 100 % only";
  {
    std::lock_guard lock(server.modelMutex());
    dev::addLargeSchool(server.model());
  }
  ASSERT_NO_FATAL_FAILURE(startApp());
  run(largeSchoolRows(), QStringLiteral("school-"));
}

// A reply refusing with a message of 300 characters, as a server may word one.
dev::Reply longRefusal(int status, const char* field = nullptr) {
  const std::string message = dev::longText("The request could not be completed", 300);
  nlohmann::json body{{"message", message}};
  if (field) body["errors"] = {{field, {message}}};
  return dev::Reply::json(status, body.dump());
}

// The rows where a long error message shows, beside the table's own.
std::vector<Row> longErrorRows() {
  return {
      {App::SignIn, "/login", "Sign in refused with a long message",
       [](RouteLayout& t) {
         t.server.script("POST", "/api/login", longRefusal(422), 1);
         if (!toRoot(t, "/login")) return false;
         auto* login = t.find<LoginWidget>();
         if (!login) return false;
         login->identifierField()->setText(QStringLiteral("student@ovk.test"));
         login->passwordField()->setText(QStringLiteral("student123"));
         login->submit();
         return test::spinUntil([&] { return login->alertText().has_value() && !login->isLoading(); }) &&
                t.waitLoaded();
       }},
  };
}

std::vector<Row> adminLongErrorRows() {
  return {
      {App::Admin, "/students/add/single", "Save refused with a long message on the first name",
       [](RouteLayout& t) {
         t.server.script("POST", "/api/students/quick-create", longRefusal(422, "first_name"), 1);
         if (!toAdmin(t, "/students/add/single")) return false;
         auto* form = t.find<admin::PersonForm>();
         if (!form) return false;
         for (FormInput* field : form->fields()) field->setText(QStringLiteral("Wanjiku2026"));
         form->submit();
         return test::spinUntil([&] { return !form->loading(); }) && t.waitLoaded();
       }},
  };
}

// The same table with the demo's names at 60 characters, and the pages that
// show a server's message given one of 300.
TEST_F(RouteLayout, LongNamesAndMessagesHoldAtEverySize) {
  {
    std::lock_guard lock(server.modelMutex());
    dev::useLongTextDemo(server.model());
  }
  ASSERT_NO_FATAL_FAILURE(startApp());
  std::vector<Row> rows = longErrorRows();
  for (auto& more : {signInRows(), studentRows(), adminRows(), adminLongErrorRows()})
    rows.insert(rows.end(), more.begin(), more.end());
  run(rows, QStringLiteral("long-"));
}

}  // namespace
}  // namespace ovk
