#pragma once

#include "core/session/session_hooks.h"
#include "ui/platform/router/router.h"
#include "ui/screens/authenticate/navigation.h"

#include <QObject>

#include <memory>
#include <optional>

namespace ovk {

class AppScope;

// The root router picks what the window shows from the session state: the
// splash until the stored session has been read, then the signed-out pages
// when nobody is signed in, else the signed-in home. The scope makes a fresh
// one each time the session state notifies.
class AppRouter final : public QObject {
  Q_OBJECT

 public:
  AppRouter(SessionHooks session, AppScope* scope, QObject* parent = nullptr);
  ~AppRouter() override;

  // Built on first read, then kept for the life of this AppRouter.
  router::Router& router();

  // Where a request for a route with path pattern `pattern` (empty when no
  // route matched) goes, or nothing when it stands.
  static std::optional<QString> redirect(bool initialized, bool loggedIn, const QString& pattern);

 private:
  router::RouterConfig config();
  // One sign-in session for all the signed-out pages of this router.
  std::shared_ptr<SignInSession> signInSession();
  AuthNavigation navigation();

  SessionHooks _session;
  AppScope* _scope;
  router::Router* _router = nullptr;
  std::shared_ptr<SignInSession> _signIn;
};

}  // namespace ovk
