/*
 * Builds the application's route table and decides from the session state which route may stand.
 * router() creates the router from config() on first use; the redirect hook in that configuration
 * reads the session through its hooks and passes the result to the static redirect(), which
 * depends on its arguments alone.
 */
#include "routes/app_router.h"

#include <QVBoxLayout>

#include "routes/placeholder_page.h"
#include "screens/splash/splash_screen.h"
#include "splitter.h"

namespace ovk {

namespace {

// Both the route table and redirect() use these paths, which keeps the compared patterns in step
// with the registered ones.
const QString kHome = QStringLiteral("/home");
const QString kSplash = QStringLiteral("/splash");
const QString kAuthenticate = QStringLiteral("/authenticate");
const QString kLogin = QStringLiteral("/login");
const QString kSignUp = QStringLiteral("/sign-up");
const QString kResetPassword = QStringLiteral("/reset-password");

router::PageBuilder placeholder() {
  return [](const router::RouteState& state) { return new PlaceholderPage(state.name); };
}

// The frame of the authentication pages.
QWidget* authenticateShell(const router::RouteState&, QWidget* outlet) {
  // Made without a parent, so whoever receives the frame must take it over; the layout makes the
  // outlet a child of the frame.
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("authenticate"));
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(outlet);
  return frame;
}

}  // namespace

AppRouter::AppRouter(SessionHooks session, AppScope* scope, QObject* parent)
    : QObject(parent), _session(std::move(session)), _scope(scope) {}

AppRouter::~AppRouter() = default;

router::Router& AppRouter::router() {
  // The QObject parent deletes the router, so the raw pointer needs no cleanup.
  if (_router == nullptr) _router = new router::Router(config(), this);
  return *_router;
}

std::optional<QString> AppRouter::redirect(bool initialized, bool loggedIn, const QString& pattern) {
  if (!initialized && !loggedIn) return kSplash;
  // The pattern is not looked at, so a signed-in session goes home from "/login" too.
  if (initialized && loggedIn) return kHome;
  if (initialized && !loggedIn) {
    // These routes stand for a signed-out user. Others, such as "/home" or the empty pattern of an
    // unmatched path, go to "/authenticate".
    if (pattern == kSignUp || pattern == kLogin || pattern == kResetPassword || pattern == kAuthenticate) {
      return std::nullopt;
    }
    return kAuthenticate;
  }
  // Reached when signed in but not yet initialized: the request stands.
  return std::nullopt;
}

router::RouterConfig AppRouter::config() {
  router::RouterConfig config;
  config.initialLocation = kHome;
  config.refresh = _session.changes;
  // The hooks are called at each redirect, not once here, so the decision follows the current
  // session.
  config.redirect = [session = _session](const router::RouteState& state) {
    return redirect(session.initialized(), session.isLoggedIn(), state.pattern);
  };
  // The page builders capture copies instead of `this`; the scope is copied as a pointer only, so
  // it must outlive them.
  const SessionHooks session = _session;
  AppScope* scope = _scope;
  config.routes.push_back(router::Route::page(kHome, QStringLiteral("home"), [session, scope](const router::RouteState&) {
    return new SplitterWidget(session, scope);
  }));
  config.routes.push_back(router::Route::page(kSplash, QStringLiteral("splash"), [session](const router::RouteState&) {
    return new SplashScreen(session.onAppStart);
  }));
  config.routes.push_back(router::Route::shell(
      authenticateShell, {router::Route::page(kAuthenticate, QStringLiteral("auth"), placeholder()),
                          router::Route::page(kLogin, QStringLiteral("login"), placeholder()),
                          router::Route::page(kSignUp, QStringLiteral("signUp"), placeholder()),
                          router::Route::page(kResetPassword, QStringLiteral("resetPassword"), placeholder())}));
  return config;
}

}  // namespace ovk
