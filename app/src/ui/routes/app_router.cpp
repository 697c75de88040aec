/*
 * Defines the application's routes and the redirect that chooses between them by session state.
 * router() builds the router on first use from config(), whose page builders call back into this
 * object for navigation and the shared sign-in session. A notification of the session's changes
 * makes the router ask the redirect again.
 */
#include "ui/routes/app_router.h"

#include "ui/screens/authenticate/authenticate.h"
#include "ui/screens/authenticate/login.h"
#include "ui/screens/authenticate/navigation.h"
#include "ui/screens/authenticate/reset_password.h"
#include "ui/screens/authenticate/sign_up/sign_up.h"
#include "ui/screens/authenticate/welcome.h"
#include "ui/screens/splash/splash_screen.h"
#include "ui/splitter.h"

namespace ovk {

namespace {

const QString kHome = QStringLiteral("/home");
const QString kSplash = QStringLiteral("/splash");
const QString kAuthenticate = QStringLiteral("/authenticate");
const QString kLogin = QStringLiteral("/login");
const QString kSignUp = QStringLiteral("/sign-up");
const QString kResetPassword = QStringLiteral("/reset-password");

// The frame of the authentication pages.
QWidget* authenticateShell(const router::RouteState&, QWidget* outlet) {
  auto* frame = new Authenticate(outlet);
  frame->setObjectName(QStringLiteral("authenticate"));
  return frame;
}

// Pages carry their route name, which tests and logs read.
QWidget* named(QWidget* page, const router::RouteState& state) {
  page->setObjectName(state.name);
  return page;
}

}  // namespace

AppRouter::AppRouter(SessionHooks session, AppScope* scope, QObject* parent)
    : QObject(parent), _session(std::move(session)), _scope(scope) {}

AppRouter::~AppRouter() = default;

// Asks the hook on first need and keeps the answer, so the login and sign-up pages work on the
// same session. The result is null when no hook is set, and a null answer is asked for again next
// time.
std::shared_ptr<SignInSession> AppRouter::signInSession() {
  if (!_signIn && _session.signInSession) _signIn = _session.signInSession();
  return _signIn;
}

AuthNavigation AppRouter::navigation() { return AuthNavigation{_router}; }

router::Router& AppRouter::router() {
  // _router is still null while config() and the Router constructor run, so neither may reach
  // navigation(), which would capture the null pointer.
  if (_router == nullptr) _router = new router::Router(config(), this);
  return *_router;
}

// Decides from the two flags first; the pattern matters only once start-up is done and nobody is
// signed in. The answer may equal the location already matched: a signed-in user at /home gets
// /home.
std::optional<QString> AppRouter::redirect(bool initialized, bool loggedIn, const QString& pattern) {
  if (!initialized && !loggedIn) return kSplash;
  if (initialized && loggedIn) return kHome;
  if (initialized && !loggedIn) {
    // Signed out, /login stands while /home leads to /authenticate, which then stands itself. An
    // unknown location has an empty pattern and so goes to /authenticate too.
    if (pattern == kSignUp || pattern == kLogin || pattern == kResetPassword || pattern == kAuthenticate) {
      return std::nullopt;
    }
    return kAuthenticate;
  }
  // Left for a user who is logged in before initialization has finished: the location stays as it
  // is.
  return std::nullopt;
}

router::RouterConfig AppRouter::config() {
  router::RouterConfig config;
  // Only a starting point: before initialization, with nobody logged in, the redirect turns it
  // into /splash.
  config.initialLocation = kHome;
  config.refresh = _session.changes;
  // The lambda holds its own copy of the hooks and calls them at each request, so it sees the
  // session's state at that moment.
  config.redirect = [session = _session](const router::RouteState& state) {
    return redirect(session.initialized(), session.isLoggedIn(), state.pattern);
  };
  // Copied into locals so that the page builders, which outlive this call, capture them by value;
  // scope stays a plain pointer and must outlive the builders' use.
  const SessionHooks session = _session;
  AppScope* scope = _scope;
  config.routes.push_back(router::Route::page(
      kHome, QStringLiteral("home"),
      [session, scope](const router::RouteState&) { return new SplitterWidget(session, scope); }));
  config.routes.push_back(router::Route::page(
      kSplash, QStringLiteral("splash"),
      [session](const router::RouteState&) { return new SplashScreen(session.onAppStart); }));
  // The builders run when a page is shown, after router() has made _router.
  const auto welcome = [this](const router::RouteState& state) {
    return named(new WelcomeWidget(navigation()), state);
  };
  const auto login = [this](const router::RouteState& state) {
    return named(new LoginWidget(signInSession(), navigation()), state);
  };
  const auto signUp = [this](const router::RouteState& state) {
    return named(new SignUpWidget(signInSession(), navigation()), state);
  };
  const auto resetPassword = [this](const router::RouteState& state) {
    return named(new ResetPasswordWidget(navigation()), state);
  };
  config.routes.push_back(router::Route::shell(
      authenticateShell,
      {router::Route::page(kAuthenticate, QStringLiteral("auth"), welcome),
       router::Route::page(kLogin, QStringLiteral("login"), login),
       router::Route::page(kSignUp, QStringLiteral("signUp"), signUp),
       router::Route::page(kResetPassword, QStringLiteral("resetPassword"), resetPassword)}));
  return config;
}

}  // namespace ovk
