#pragma once

#include "ui/platform/router/router.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace ovk {

class AuthProvider;
class SchoolProvider;
class SignInSession;

namespace admin {

// What every admin page reads: the session state, the admin app's school,
// the router that shows it and the session the password form signs in and
// out with.
struct AdminContext {
  QPointer<AuthProvider> auth;
  QPointer<SchoolProvider> school;
  QPointer<router::Router> router;
  std::function<std::shared_ptr<SignInSession>()> signInSession;
};

}  // namespace admin
}  // namespace ovk
