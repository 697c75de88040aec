/*
 * Connects the student app's routes to its pages. defaultStudentPages fills a table of functions
 * that make the pages, and StudentRouter::config builds the route list from such a table, so pages
 * can be swapped without touching the routes. What a page needs beyond its path travels in the
 * route's extra, which is read back by its exact type; when it is missing, the route shows another
 * page or passes on an empty value. The router itself is made at the first call of router().
 */
#include "ui/student/routes/student_router.h"

#include "core/models/file_model.h"
#include "core/models/lesson.h"
#include "core/providers/auth_provider.h"
#include "core/session/sign_out.h"
#include "ui/platform/media/mpv_audio_player.h"
#include "ui/screens/errors_pages/general.h"
#include "ui/shared/components/placeholder_page.h"
#include "ui/student/legacy/contact_admin.h"
#include "ui/student/legacy/lesson/lesson_pages.h"
#include "ui/student/legacy/student_home.h"
#include "ui/student/legacy/topic_lessons_screen.h"
#include "ui/student/screens/account/account_details.h"
#include "ui/student/screens/billing/billing_screen.h"
#include "ui/student/screens/bookmarks/bookmarks_screen.h"
#include "ui/student/screens/downloads/delete_files_screen.h"
#include "ui/student/screens/downloads/download_content.h"
#include "ui/student/screens/history/history_screen.h"
#include "ui/student/screens/home/student_homepage_screen.h"
#include "ui/student/screens/landing/profile_landing_screen.h"
#include "ui/student/screens/payment/checkout_screen.h"
#include "ui/student/screens/payment/program_picker_screen.h"
#include "ui/student/screens/player/lesson_player_screen.h"
#include "ui/student/screens/topics/topic_lessons_screen.h"
#include "ui/student/student_app.h"

#include <QVBoxLayout>
#include <QWidget>

namespace ovk::student {

namespace {

using router::Route;
using router::RouteState;

// The extra when it is exactly a T, else nullptr.
template <typename T>
const T* extraAs(const RouteState& state) {
  // No conversion is tried: a std::shared_ptr<const FileModel> is not found as a
  // std::shared_ptr<FileModel>. The result points into state.extra, so it must be used or copied
  // while the state is there.
  return std::any_cast<T>(&state.extra);
}

// A persisted record given by pointer; a missing or null one is nothing.
template <typename T>
std::shared_ptr<T> recordExtra(const RouteState& state) {
  // The type looked up is the shared pointer itself. Returning a copy shares ownership, so the
  // record may outlive the state.
  const auto* record = extraAs<std::shared_ptr<T>>(state);
  return record ? *record : nullptr;
}

// Labelled with the route's name; used where a page needs an AppScope and none is found.
QWidget* placeholder(const RouteState& state) { return new PlaceholderPage(state.name); }

// A stand-in shell: the routed page fills it.
QWidget* shellFrame(const QString& name, QWidget* outlet) {
  auto* frame = new QWidget;
  frame->setObjectName(name);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(outlet);
  return frame;
}

// A page that shows the card's page, or the chooser without a card.
Route cardPage(const QString& path, const QString& name, const StudentPages& pages,
               StudentPages::With<ProfileCard> page) {
  // Both are captured by value, as the route calls this long after the reference to pages may have
  // ended. The card points into the state and is passed on only within the call.
  return Route::page(path, name, [pages, page](const RouteState& s) {
    const auto* card = extraAs<ProfileCard>(s);
    return card ? page(s, *card) : pages.chooser(s);
  });
}

}  // namespace

StudentPages defaultStudentPages(QPointer<AuthProvider> auth, AppScope* scope) {
  StudentPages p;
  // The functions below run at navigation time, not now. A QPointer turns null when its object is
  // destroyed, so each call sees whether the scope still exists.
  QPointer<AppScope> shared = scope;
  const auto legacyContext = [auth, shared](const RouteState& s) {
    return legacy::LegacyContext{StudentContext{auth, s.router}, shared};
  };
  p.chooser = [auth](const RouteState& s) {
    return new ProfileLandingScreen(StudentContext{auth, s.router});
  };
  p.deleteFiles = [legacyContext](const RouteState& s) -> QWidget* {
    legacy::LegacyContext context = legacyContext(s);
    // The scope given at setup comes first, then the one found above the router; only when both
    // are missing does the placeholder appear.
    if (!context.scope) context.scope = StudentApp::scopeAbove(s.router);
    return context.scope ? new DeleteFilesScreen(context) : placeholder(s);
  };
  p.download = [shared](const RouteState& s, int classId, int subjectId) -> QWidget* {
    AppScope* scope = shared ? shared.data() : StudentApp::scopeAbove(s.router);
    if (!scope) return placeholder(s);
    // The callback can run after this call has ended and after the router is gone, so it holds its
    // own QPointer instead of the state and checks it before use.
    const QPointer<router::Router> router = s.router;
    return new DownloadContent(*scope, classId, subjectId, [router] {
      if (!router) return;
      // Opened as the first page it has nothing to go back to: it leaves to the home page.
      if (router->canPop())
        router->pop();
      else
        router->go(QStringLiteral("/"));
    });
  };
  p.billing = [auth](const RouteState& s, const ProfileCard& card) {
    return new BillingScreen(StudentContext{auth, s.router}, card);
  };
  p.bookmarks = [auth](const RouteState& s, const ProfileCard& card) {
    return new BookmarksScreen(StudentContext{auth, s.router}, card);
  };
  p.history = [auth](const RouteState& s, const ProfileCard& card) {
    return new HistoryScreen(StudentContext{auth, s.router}, card);
  };
  p.studentHome = [auth](const RouteState& s, const ProfileCard& card) {
    return new StudentHomepageScreen(StudentContext{auth, s.router}, card);
  };
  p.programPicker = [auth](const RouteState& s, const std::optional<QString>& profileId) {
    return new ProgramPickerScreen(StudentContext{auth, s.router}, profileId);
  };
  p.checkout = [auth](const RouteState& s, const CheckoutArgs& args) {
    return new CheckoutScreen(StudentContext{auth, s.router}, args, s.pageId);
  };
  p.account = [auth](const RouteState& s, const std::optional<ProfileCard>& card) {
    return new StudentAccountDetails(StudentContext{auth, s.router}, card);
  };
  p.topicLessons = [auth](const RouteState& s, const TopicLessonsArgs& args) {
    return new curriculum::TopicLessonsScreen(StudentContext{auth, s.router}, args);
  };
  p.lessonPlayer = [auth](const RouteState& s, const LessonPlayerArgs& args) {
    // The screen gets a way to make a player, not a player: the choice of MpvAudioPlayer stays
    // here, and none is made until the screen asks.
    return new LessonPlayerScreen(StudentContext{auth, s.router}, args, [] { return new MpvAudioPlayer; });
  };
  p.legacyShell = [legacyContext, shared](const RouteState& s, QWidget* outlet) -> QWidget* {
    if (!shared) return shellFrame(QStringLiteral("student-shell"), outlet);
    return new legacy::StudentHome(legacyContext(s), outlet);
  };
  p.notes = [legacyContext](const RouteState& s, const QString& title,
                            const std::shared_ptr<FileModel>& file) {
    return new legacy::NotesViewWidget(legacyContext(s), title, file);
  };
  p.legacyTopicLessons = [legacyContext, shared](const RouteState& s) -> QWidget* {
    // The page shows the active topic from the scope's providers, so without a scope it is
    // replaced by the placeholder.
    if (!shared) return placeholder(s);
    return new legacy::LegacyTopicLessonsScreen(legacyContext(s));
  };
  p.lessonShow = [legacyContext](const RouteState& s, const std::shared_ptr<persisted::Lesson>& lesson) {
    return new legacy::LessonShowScreen(legacyContext(s), lesson, [] { return new MpvAudioPlayer; });
  };
  p.lessonViewShell = [legacyContext](const RouteState& s, QWidget* outlet) {
    return new legacy::LessonViewScreen(legacyContext(s), outlet);
  };
  p.lessonFileViewer = [legacyContext](const RouteState& s, const std::shared_ptr<FileModel>& file) {
    return new legacy::LessonFileViewerWidget(legacyContext(s), file);
  };
  p.contactAdmin = [auth](const RouteState&) {
    // signOut runs when the page calls the function, not when the page is made.
    return new legacy::ContactAdmin([auth] { return signOut(auth); });
  };
  p.generalError = [auth](const RouteState& s) {
    auto* page = new GeneralError([auth] { return signOut(auth); });
    page->setObjectName(s.name);
    return page;
  };
  return p;
}

StudentRouter::StudentRouter(AuthProvider* auth, StudentPages pages, QObject* parent)
    : QObject(parent), _auth(auth), _pages(std::move(pages)) {}

StudentRouter::~StudentRouter() = default;

router::Router& StudentRouter::router() {
  // Built once, on first use: the start location is read and the page table copied at that moment,
  // and later calls return the same router. Being a child of this object, it is deleted with it.
  if (_router == nullptr) _router = new router::Router(config(), this);
  return *_router;
}

router::RouterConfig StudentRouter::config() {
  // A local copy for the lambdas to capture, so that the routes do not refer back to this object.
  const StudentPages p = _pages;
  router::RouterConfig config;
  // A developer's way in to pages no other page links to (the legacy lesson
  // flow): OVK_START_LOCATION=/topic/0 opens the student app there.
  const QString start = qEnvironmentVariable("OVK_START_LOCATION");
  // "/topic/0" is taken as it is; an unset variable, or "topic/0" without the leading slash,
  // starts at the home page.
  config.initialLocation = start.startsWith(QLatin1Char('/')) ? start : QStringLiteral("/");
  config.refresh = _auth.data();
  auto& r = config.routes;
  r.push_back(Route::page(QStringLiteral("/files/delete"), QStringLiteral("delete-files"), p.deleteFiles));
  // The path carries no ids, so this route opens class 1 and subject 1 each time.
  r.push_back(Route::page(QStringLiteral("/download"), QStringLiteral("download"),
                          [p](const RouteState& s) { return p.download(s, 1, 1); }));
  r.push_back(cardPage(QStringLiteral("/billing"), QStringLiteral("billing"), p, p.billing));
  r.push_back(cardPage(QStringLiteral("/bookmarks"), QStringLiteral("bookmarks"), p, p.bookmarks));
  r.push_back(cardPage(QStringLiteral("/history"), QStringLiteral("history"), p, p.history));
  r.push_back(Route::page(QStringLiteral("/payment"), QStringLiteral("payment"), [p](const RouteState& s) {
    // The id has to be passed as a QString; a plain character pointer in the extra would not be
    // found. Without it the picker opens for no particular profile.
    const auto* profileId = extraAs<QString>(s);
    return p.programPicker(s, profileId ? std::optional<QString>(*profileId) : std::nullopt);
  }));
  r.push_back(Route::page(QStringLiteral("/checkout"), QStringLiteral("checkout"), [p](const RouteState& s) {
    const auto* args = extraAs<CheckoutArgs>(s);
    // Without its arguments there is nothing to check out, so the program picker takes its place,
    // not the chooser as on the card pages.
    return args ? p.checkout(s, *args) : p.programPicker(s, std::nullopt);
  }));
  r.push_back(Route::page(QStringLiteral("/profile"), QStringLiteral("profile"), [p](const RouteState& s) {
    const auto* card = extraAs<ProfileCard>(s);
    // Unlike the routes made by cardPage, this one opens its page without a card too and leaves
    // that case to the page.
    return p.account(s, card ? std::optional<ProfileCard>(*card) : std::nullopt);
  }));
  r.push_back(cardPage(QStringLiteral("/student-home"), QStringLiteral("student-home"), p, p.studentHome));
  r.push_back(Route::page(QStringLiteral("/topic-lessons"), QStringLiteral("topic-lessons"),
                          [p](const RouteState& s) {
                            const auto* args = extraAs<TopicLessonsArgs>(s);
                            // The same fallback as in cardPage, written out because the extra is a
                            // TopicLessonsArgs and not a card.
                            return args ? p.topicLessons(s, *args) : p.chooser(s);
                          }));
  r.push_back(Route::page(QStringLiteral("/lesson-player"), QStringLiteral("lesson-player"),
                          [p](const RouteState& s) {
                            const auto* args = extraAs<LessonPlayerArgs>(s);
                            return args ? p.lessonPlayer(s, *args) : p.chooser(s);
                          }));
  r.push_back(Route::page(QStringLiteral("/"), QStringLiteral("home"), p.chooser));

  // The legacy flow. Its pages are made anew for every visit (the router
  // gives every page its own id), so none reuses an earlier page's state.
  const auto legacyTopics = [p](const RouteState& s) { return p.legacyTopicLessons(s); };
  // These two pages sit in the lesson view shell, which itself lies in the legacy shell, so they
  // show inside both. The first always gets a null file; the second gets one when the extra holds
  // it.
  std::vector<Route> lessonView{
      Route::page(QStringLiteral("/lesson/show"), QStringLiteral("lesson-show"),
                  [p](const RouteState& s) { return p.lessonFileViewer(s, nullptr); }),
      Route::page(QStringLiteral("/lesson/show-file"), QStringLiteral("lesson-show-file"),
                  [p](const RouteState& s) { return p.lessonFileViewer(s, recordExtra<FileModel>(s)); }),
  };
  // The topicId in the subject and topic paths does not choose what is shown: both routes open the
  // same page, which takes the active topic from TopicProvider. Whoever navigates here has to set
  // that topic first.
  std::vector<Route> legacyRoutes{
      Route::page(QStringLiteral("/notes/:title"), QStringLiteral("notes-show"),
                  [p](const RouteState& s) {
                    return p.notes(s, s.pathParameters.value(QStringLiteral("title")),
                                   recordExtra<FileModel>(s));
                  }),
      Route::page(QStringLiteral("/subject/:topicId"), QStringLiteral("subject-show"), legacyTopics),
      Route::page(QStringLiteral("/topic/:topicId"), QStringLiteral("topic"), legacyTopics),
      // Without its lesson the page has nothing to show: the chooser stands in.
      Route::page(QStringLiteral("/lesson/show/page"), QStringLiteral("lesson-show-page"),
                  [p](const RouteState& s) {
                    // A missing extra, one of another type and a null pointer all come out as null
                    // here, so one check covers the three.
                    const auto lesson = recordExtra<persisted::Lesson>(s);
                    return lesson ? p.lessonShow(s, lesson) : p.chooser(s);
                  }),
      Route::shell(p.lessonViewShell, std::move(lessonView)),
  };
  // The list is moved into the shell, so routes that belong beside the drawer must be added to it
  // before this line.
  r.push_back(Route::shell(p.legacyShell, std::move(legacyRoutes)));
  // The two error pages lie outside the legacy shell, so they appear without its drawer.
  r.push_back(
      Route::page(QStringLiteral("/error/contact-admin"), QStringLiteral("contact-admin"), p.contactAdmin));
  r.push_back(Route::page(QStringLiteral("/error/general"), QStringLiteral("general-error"), p.generalError));
  return config;
}

}  // namespace ovk::student
