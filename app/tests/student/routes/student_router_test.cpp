/*
 * Drives the student router through page builders that return labels spelling out which builder
 * ran and with what argument, so the outcome of a navigation becomes one string to compare.
 * shown() builds that string from the view's current page and adds the shells found among its
 * parents. The first two tests use these stand-alone pages for arguments, stacking and page
 * lifetime; the later ones open the box store and run the real app and its start-up. Page changes
 * are waited for with spinUntil, because the event loop has to run before the view shows them.
 */
#include "ui/student/routes/student_router.h"

#include "core/models/file_model.h"
#include "core/models/lesson.h"
#include "core/platform/scope/app_scope.h"
#include "core/providers/class_provider.h"
#include "core/providers/subject_provider.h"
#include "core/providers/topic_provider.h"
#include "core/startup/app_startup.h"
#include "core/student/flows/student_startup.h"
#include "core/vorn/boxes/boxes.h"
#include "support/student_fixture.h"
#include "ui/platform/router/router_view.h"
#include "ui/student/screens/landing/profile_landing_screen.h"
#include "ui/student/student_app.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

using router::RouteState;

// The text is also the object name, and shown() reads only that. The caller takes ownership.
QWidget* page(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(text);
  return label;
}

// A null pointer gives "no file", while a file without an id gives "file 0", so the two stay
// apart.
QString fileText(const std::shared_ptr<FileModel>& file) {
  return file ? QStringLiteral("file %1").arg(file->id.value_or(0)) : QStringLiteral("no file");
}

// Adding the outlet to the layout makes the frame its parent. shown() relies on that parent chain
// to find the shells.
QWidget* shell(const QString& name, QWidget* outlet) {
  auto* frame = new QWidget;
  frame->setObjectName(name);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(outlet);
  return frame;
}

// Every page says what it is and the argument it got.
StudentPages recordingPages() {
  StudentPages p;
  p.chooser = [](const RouteState&) { return page(QStringLiteral("chooser")); };
  p.deleteFiles = [](const RouteState&) { return page(QStringLiteral("delete-files")); };
  // The numbers come from the router; "/download" without an argument is expected to give 1 and 1.
  p.download = [](const RouteState&, int c, int s) {
    return page(QStringLiteral("download(%1,%2)").arg(c).arg(s));
  };
  // These builders take a card by reference and have no form for a missing one, so the router has
  // to send such a visit elsewhere: "/billing" without a card ends at the chooser. `kind` is kept
  // as a bare pointer, which is fine for string literals only.
  const auto withCard = [](const char* kind) {
    return [kind](const RouteState&, const ProfileCard& card) {
      return page(QString::fromLatin1(kind) + u'(' + card.profile.id + u')');
    };
  };
  p.billing = withCard("billing");
  p.bookmarks = withCard("bookmarks");
  p.history = withCard("history");
  p.studentHome = withCard("student-home");
  // A missing id still opens the picker and reads "picker()", unlike the pages that need a card.
  p.programPicker = [](const RouteState&, const std::optional<QString>& id) {
    return page(QStringLiteral("picker(") + id.value_or(QString()) + u')');
  };
  p.checkout = [](const RouteState&, const CheckoutArgs& a) {
    return page(QStringLiteral("checkout(") + a.profileId.value_or(QString()) + u')');
  };
  // Takes an optional card, so a missing argument and one of another kind both read "account()".
  p.account = [](const RouteState&, const std::optional<ProfileCard>& card) {
    return page(QStringLiteral("account(") + (card ? card->profile.id : QString()) + u')');
  };
  p.topicLessons = [](const RouteState&, const TopicLessonsArgs& a) {
    return page(QStringLiteral("topics(") + a.profileCard.profile.id + u')');
  };
  p.lessonPlayer = [](const RouteState&, const LessonPlayerArgs& a) {
    return page(QStringLiteral("player(") + a.lesson.id + u')');
  };
  p.legacyShell = [](const RouteState&, QWidget* outlet) { return shell(QStringLiteral("legacy"), outlet); };
  p.notes = [](const RouteState&, const QString& title, const std::shared_ptr<FileModel>& file) {
    return page(QStringLiteral("notes(") + title + u',' + fileText(file) + u')');
  };
  p.legacyTopicLessons = [](const RouteState&) { return page(QStringLiteral("legacy-topics")); };
  // Reads the lesson without a null check. The table expects a null lesson to land on the chooser,
  // so it must be turned away before this builder runs.
  p.lessonShow = [](const RouteState&, const std::shared_ptr<persisted::Lesson>& l) {
    return page(QStringLiteral("lesson-show(%1)").arg(l->id.value_or(0)));
  };
  p.lessonViewShell = [](const RouteState&, QWidget* outlet) {
    return shell(QStringLiteral("lesson-view"), outlet);
  };
  // A null file is allowed here and reads "viewer(no file)".
  p.lessonFileViewer = [](const RouteState&, const std::shared_ptr<FileModel>& file) {
    return page(QStringLiteral("viewer(") + fileText(file) + u')');
  };
  p.contactAdmin = [](const RouteState&) { return page(QStringLiteral("contact-admin")); };
  p.generalError = [](const RouteState&) { return page(QStringLiteral("general-error")); };
  return p;
}

// The page shown, after the shells around it ("legacy/lesson-view/viewer(...)").
QString shown(router::RouterView& view) {
  QWidget* top = view.currentPage();
  if (!top) return QStringLiteral("<none>");
  QString out = top->objectName();
  // Climbs from the page towards the view and puts each shell's name in front, so the outermost
  // ends up first. Other widgets on the way, such as containers of the view, are passed over by
  // name.
  for (QWidget* w = top->parentWidget(); w && w != &view; w = w->parentWidget()) {
    if (w->objectName() == QLatin1String("legacy") || w->objectName() == QLatin1String("lesson-view"))
      out = w->objectName() + u'/' + out;
  }
  return out;
}

class StudentRouterTest : public test::StudentTest {};

// Gives the routes that take an argument the right one, none, and one of another type. The
// expected fallback differs by route: the chooser, the picker, or the same page without its
// argument.
TEST_F(StudentRouterTest, EveryRouteWithItsArgumentNoneAndAnotherKind) {
  ProfileCard card;
  card.profile.id = QStringLiteral("p-1");
  TopicLessonsArgs topics{card, {}, {}, std::nullopt};
  LessonPlayerArgs player;
  player.profileCard = card;
  player.lesson.id = QStringLiteral("L7");
  CheckoutArgs checkout{QStringLiteral("p-1"), {}, {}};
  auto file = std::make_shared<FileModel>();
  file->id = 9;
  auto lesson = std::make_shared<persisted::Lesson>();
  lesson->id = 5;
  const std::any none;
  // Holds a QString, which "/payment" accepts as a profile id while "/billing" and "/profile"
  // treat it as no card.
  const std::any text = QStringLiteral("p-1");
  struct Case {
    const char* location;
    // std::any gives its value back only for the exact type stored. A shared pointer to a file is
    // therefore no lesson, and a null shared pointer to a lesson is still a value, different from
    // `none`.
    std::any extra;
    const char* page;
  } cases[] = {
      {"/files/delete", none, "delete-files"},
      {"/download", none, "download(1,1)"},
      {"/billing", card, "billing(p-1)"},
      {"/billing", none, "chooser"},
      {"/billing", text, "chooser"},
      {"/bookmarks", card, "bookmarks(p-1)"},
      {"/bookmarks", topics, "chooser"},
      {"/history", card, "history(p-1)"},
      {"/history", none, "chooser"},
      {"/payment", text, "picker(p-1)"},
      {"/payment", none, "picker()"},
      {"/payment", std::any(5), "picker()"},
      {"/checkout", checkout, "checkout(p-1)"},
      {"/checkout", none, "picker()"},
      {"/checkout", card, "picker()"},
      {"/profile", card, "account(p-1)"},
      {"/profile", none, "account()"},
      {"/profile", text, "account()"},
      {"/student-home", card, "student-home(p-1)"},
      {"/student-home", none, "chooser"},
      {"/student-home", std::any(&card), "chooser"},  // a pointer is another kind
      {"/topic-lessons", topics, "topics(p-1)"},
      {"/topic-lessons", none, "chooser"},
      {"/topic-lessons", player, "chooser"},
      {"/lesson-player", player, "player(L7)"},
      {"/lesson-player", none, "chooser"},
      {"/lesson-player", topics, "chooser"},
      {"/", none, "chooser"},
      {"/notes/Week1", file, "legacy/notes(Week1,file 9)"},
      {"/notes/Week1", none, "legacy/notes(Week1,no file)"},
      {"/notes/Week1", text, "legacy/notes(Week1,no file)"},
      {"/subject/42", none, "legacy/legacy-topics"},
      {"/topic/7", none, "legacy/legacy-topics"},
      {"/lesson/show/page", lesson, "legacy/lesson-show(5)"},
      {"/lesson/show/page", none, "legacy/chooser"},
      {"/lesson/show/page", std::shared_ptr<persisted::Lesson>(), "legacy/chooser"},
      {"/lesson/show/page", file, "legacy/chooser"},
      {"/lesson/show", none, "legacy/lesson-view/viewer(no file)"},
      {"/lesson/show-file", file, "legacy/lesson-view/viewer(file 9)"},
      {"/lesson/show-file", none, "legacy/lesson-view/viewer(no file)"},
      {"/lesson/show-file", std::shared_ptr<FileModel>(), "legacy/lesson-view/viewer(no file)"},
      {"/error/contact-admin", none, "contact-admin"},
      {"/error/general", none, "general-error"},
  };
  ovk::student::StudentRouter app(auth, recordingPages());
  router::RouterView view(&app.router());
  view.show();
  // The start location has to be on screen before the loop, so that the first case begins from a
  // settled view.
  ASSERT_TRUE(test::spinUntil([&] { return shown(view) == QLatin1String("chooser"); }));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.location) + " -> " + c.page);
    app.router().go(QString::fromUtf8(c.location), c.extra);
    // An unknown address would set an error. With none, a chooser in the result comes from the
    // route's own handling of its argument.
    EXPECT_TRUE(app.router().current().error.isEmpty()) << app.router().current().error.toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return shown(view) == QString::fromUtf8(c.page); }))
        << shown(view).toStdString();
  }
}

TEST_F(StudentRouterTest, PushedByNameAndFreshPagesUnderTheLegacyShell) {
  ovk::student::StudentRouter app(auth, recordingPages());
  router::RouterView view(&app.router());
  view.show();
  ProfileCard card;
  card.profile.id = QStringLiteral("p-2");
  // The name is "history", without the slash of the location, and the card travels with it as the
  // argument.
  StudentContext{auth, &app.router()}.pushNamed(QStringLiteral("history"), card);
  ASSERT_TRUE(test::spinUntil([&] { return shown(view) == QLatin1String("history(p-2)"); }));
  EXPECT_EQ(app.router().stack().size(), 2u);  // the chooser stays below

  // go() is used from here on, where the step above pushed.
  app.router().go(QStringLiteral("/lesson/show"));
  ASSERT_TRUE(test::spinUntil([&] { return shown(view).endsWith(QLatin1String("viewer(no file)")); }));
  const quint64 firstId = app.router().current().pageId;
  // Becomes null when the widget is destroyed, so it can show the end of the old page without
  // keeping it alive.
  QPointer<QWidget> first = view.currentPage();
  // The same location again must build a new page: the widget changes, the page id differs, and
  // the old widget is deleted soon after.
  app.router().go(QStringLiteral("/lesson/show"));
  ASSERT_TRUE(test::spinUntil([&] { return view.currentPage() != first; }));
  EXPECT_NE(app.router().current().pageId, firstId);
  EXPECT_TRUE(test::spinUntil([&] { return first.isNull(); }));
}

// The app as the splitter shows it, with the application's pages.
TEST_F(StudentRouterTest, ASessionChangeReturnsTheAppToTheChooser) {
  // Declared first and so destroyed last: the app goes before the scope, and the folder under the
  // store goes after both.
  test::TempFolder boxes;
  // A wait that runs out gives nullptr, which stops the test just as a failed start does.
  ASSERT_TRUE(test::await(startBoxStore(boxes.path())).value_or(nullptr));
  auto scope = std::make_unique<AppScope>();
  // release() ends the fixture's ownership, and the scope's factory hands out this same object.
  // The raw pointer is kept because the test has to notify through the very provider the app uses.
  AuthProvider* provider = ownedAuth.release();
  scope->addLazy<AuthProvider>([provider] { return provider; });
  scope->addLazy<ClassProvider>([] { return new ClassProvider; });
  scope->addLazy<SubjectProvider>([] { return new SubjectProvider; });
  scope->addLazy<TopicProvider>([] { return new TopicProvider; });
  signIn();
  StudentApp app(*scope);
  app.resize(1280, 800);
  app.show();
  ASSERT_TRUE(test::spinUntil([&] { return qobject_cast<ProfileLandingScreen*>(app.view().currentPage()); }));
  // The landing page can appear before start-up has finished, so the boxes are looked at only
  // after this second wait.
  ASSERT_TRUE(test::spinUntil([&] { return app.startUpDone(); }));
  EXPECT_TRUE(Boxes::store().isBoxOpen("activeClassId"));
  EXPECT_TRUE(Boxes::store().isBoxOpen("activeSubjectId"));

  // Moves the app off the chooser, since a return there would otherwise be invisible.
  LessonPlayerArgs args;
  args.lesson.id = QStringLiteral("L1");
  app.appRouter().router().go(QStringLiteral("/lesson-player"), args);
  ASSERT_TRUE(test::spinUntil([&] {
    return app.view().currentPage() &&
           app.view().currentPage()->objectName() == QLatin1String("lesson-player");
  }));
  // A session change replaces the whole router. This pointer turns null once the old one is gone,
  // and the new one has to be fetched through appRouter() again, not through a kept reference.
  QPointer<router::Router> old = &app.appRouter().router();
  provider->notifyListeners();
  provider->notifyListeners();  // coalesced with the first
  ASSERT_TRUE(test::spinUntil([&] { return old.isNull(); }));
  EXPECT_EQ(app.appRouter().router().location(), QStringLiteral("/"));
  // One entry means that the lesson page was not carried over beneath the chooser.
  EXPECT_EQ(app.appRouter().router().stack().size(), 1u);
  EXPECT_TRUE(test::spinUntil([&] { return qobject_cast<ProfileLandingScreen*>(app.view().currentPage()); }));
}

TEST_F(StudentRouterTest, AFailedStartUpStepIsLoggedNotThrown) {
  test::TempFolder boxes;
  ASSERT_TRUE(test::await(startBoxStore(boxes.path())).value_or(nullptr));
  // Passed to the start-up by reference, so they must live until the await below returns.
  ClassProvider classes;
  SubjectProvider subjects;
  TopicProvider topics;
  // A store without a folder: opening the first int box fails.
  AppEnv::install(AppEnvFactory<vorn::VornImpl>::make());
  // Has to come back true even though a step fails: the failure stays inside the start-up and does
  // not reach the caller through await.
  EXPECT_TRUE(test::await(runStartUp(classes, subjects, topics, [] { return true; })));
}

}  // namespace
}  // namespace ovk::student
