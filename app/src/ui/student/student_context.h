#pragma once

#include "core/providers/auth_provider.h"
#include "ui/platform/router/router.h"

#include <QPointer>

#include <any>

namespace ovk::student {

// What a student page reaches besides its argument: the session state (user,
// sign-out, the pending redirect) and the router it is shown by. Each move
// does nothing without a router.
struct StudentContext {
  QPointer<AuthProvider> auth;
  QPointer<router::Router> router;

  // Pushes the named route without waiting for it to come back.
  void pushNamed(const QString& name, std::any extra = {}) const;
  void go(const QString& location, std::any extra = {}) const;
};

}  // namespace ovk::student
