#pragma once

#include <QObject>

#include <memory>
#include <optional>

#include "platform/router/router.h"
#include "routes/session_hooks.h"

namespace ovk {

class AppScope;

// The root router: the splash while the stored session is read, the
// authentication pages while nobody is signed in, the signed-in home
// otherwise. Made anew each time the session state notifies.
class AppRouter : public QObject {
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

  SessionHooks _session;
  AppScope* _scope;
  router::Router* _router = nullptr;
};

}  // namespace ovk
