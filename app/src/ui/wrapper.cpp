/*
 * Builds the application's state objects in one scope and shows the root router's pages over them.
 * At start-up the window is asked to show first, the box store is awaited, and only then is the
 * Wrapper built, so its constructor runs against an opened store. There the router is derived from
 * the sign-in state, and the RouterView is pointed at the new router each time the scope reports a
 * replacement. Teardown runs the other way, the view before the scope.
 */
#include "ui/wrapper.h"

#include "core/providers/auth_provider.h"
#include "core/providers/class_provider.h"
#include "core/providers/download_provider.h"
#include "core/providers/full_screen_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/subject_provider.h"
#include "core/providers/subtopic_provider.h"
#include "core/providers/topic_provider.h"
#include "core/session/app_sign_in_session.h"
#include "core/session/session_end.h"
#include "core/session/sign_out.h"
#include "core/startup/app_startup.h"
#include "ui/platform/files/ui/qt_desktop_files.h"
#include "ui/platform/media/mpv_engine.h"
#include "ui/platform/router/router_view.h"
#include "ui/platform/window/app_window.h"
#include "ui/platform/window/session_windows.h"
#include "ui/routes/app_router.h"
#include "ui/shared/components/app_reload_button.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr std::chrono::seconds kSessionEndedSnack{10};

// A free coroutine that takes the pointer by value, so its frame owns a copy; the captures of a
// coroutine lambda would go with the closure. When the provider is already gone it finishes
// without doing anything.
QCoro::Task<void> readStoredSession(QPointer<AuthProvider> auth) {
  if (auth) co_await auth->onAppStart();
}

// The hooks capture a guarded pointer, so the state queries still answer once the provider is
// gone: not initialized, not logged in, no user.
SessionHooks sessionHooks(AuthProvider& provider) {
  QPointer<AuthProvider> auth = &provider;
  SessionHooks hooks;
  hooks.changes = &provider;
  hooks.initialized = [auth] { return auth && auth->initialized(); };
  hooks.isLoggedIn = [auth] { return auth && auth->isLoggedIn(); };
  hooks.user = [auth] { return auth ? auth->user() : std::nullopt; };
  hooks.onAppStart = [auth] { return readStoredSession(auth); };
  hooks.signInSession = [auth] { return std::make_shared<AppSignInSession>(auth.data()); };
  hooks.logout = [auth] { return signOut(auth); };
  return hooks;
}

// Each call of the returned function makes a new object with plain new, so ownership passes to
// whoever calls it.
template <typename T>
std::function<T*()> made() {
  return [] { return new T; };
}

}  // namespace

Wrapper::Wrapper(QWidget* parent) : QWidget(parent), _scope(std::make_unique<AppScope>()) {
  AppScope& s = *_scope;
  s.addLazy<FullScreenProvider>(made<FullScreenProvider>());
  s.addLazy<ClassProvider>(made<ClassProvider>());
  s.addLazy<SubjectProvider>(made<SubjectProvider>());
  s.addLazy<TopicProvider>(made<TopicProvider>());
  s.addLazy<SubtopicProvider>(made<SubtopicProvider>());
  s.addLazy<LessonProvider>(made<LessonProvider>());
  s.addLazy<LessonDownloadProvider>(made<LessonDownloadProvider>());
  s.addLazy<LessonTrackingProvider>(made<LessonTrackingProvider>());
  s.addLazy<AuthProvider>(made<AuthProvider>());
  // The lambda's reference is to the heap object behind _scope, not to a local of this
  // constructor, so it holds until the destructor resets the scope.
  s.addDerived<AppRouter, AuthProvider>(
      [&s](AuthProvider& auth) { return new AppRouter(sessionHooks(auth), &s); });
  s.addDerived<DownloadProvider, ClassProvider>(
      [](ClassProvider& classes) { return new DownloadProvider(classes); });

  // The signed-in pages go with the session, and so does every window they left open.
  QPointer<AuthProvider> auth = &s.get<AuthProvider>();
  new SessionWindows(this, *auth, [auth] { return auth && auth->isLoggedIn(); });
  // Told over the sign-in pages, which the sign-out brings.
  connect(&s.get<AuthProvider>(), &AuthProvider::sessionEnded, this, [this] {
    SnackBar::show(this, SessionEnd::kTitle, SessionEnd::kMessage, CustomSnackBarType::danger(),
                   kSessionEndedSnack);
  });
  _view = new router::RouterView(&s.get<AppRouter>().router(), this);
  // The view was given the address of the earlier router, so the current one is fetched from the
  // scope again at each change.
  connect(&s.replaced<AppRouter>(), &Notifier::changed, this,
          [this] { _view->setRouter(&_scope->get<AppRouter>().router()); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_view);
}

// The default order would be wrong here: members are destroyed before ~QWidget deletes the child
// widgets, so the scope would be gone while the view still stood.
Wrapper::~Wrapper() {
  // The pages go before the state objects they use.
  delete _view;
  _scope.reset();
}

// The walk starts at `context` itself, so passing a Wrapper restarts that one; a null context ends
// the loop at once.
void Wrapper::restartApp(QWidget* context) {
  for (QWidget* w = context; w != nullptr; w = w->parentWidget()) {
    if (auto* wrapper = qobject_cast<Wrapper*>(w)) {
      wrapper->restart();
      return;
    }
  }
}

void Wrapper::restart() {
  // Nothing of the state changes: the pages repaint from what they hold.
  update();
  Q_EMIT restarted();
}

QCoro::Task<Wrapper*> startApplication(AppWindow& window, QString boxFolder) {
  MpvEngine::useCNumericLocale();  // libmpv itself loads with the first player
  window.showWhenReady();
  // The window can be deleted while the store is awaited, so after the co_await only this guarded
  // pointer is used, not the reference.
  QPointer<AppWindow> shown = &window;
  co_await startBoxStore(std::move(boxFolder));
  startConnectivityWatcher();
  if (!shown) co_return nullptr;
  theme::loadAppFonts();
  installDesktopFiles();
  AppReloadButton::setRestartHandler(&Wrapper::restartApp);
  auto* wrapper = new Wrapper;
  shown->setCentralWidget(wrapper);
  co_return wrapper;
}

}  // namespace ovk
