#pragma once

#include "core/models/user.h"
#include "core/platform/scope/notifier.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ovk {

class SignInSession;

// What the root router, the splash and the splitter read of the session
// state: its flags, its user, the reading of the stored session, the
// notifier that tells when any of them changed, and the sign-in and sign-out
// the pages use.
struct SessionHooks {
  Notifier* changes = nullptr;
  std::function<bool()> initialized;
  std::function<bool()> isLoggedIn;
  std::function<std::optional<User>()> user;
  std::function<QCoro::Task<void>()> onAppStart;
  // What the signed-out pages sign in and out with.
  std::function<std::shared_ptr<SignInSession>()> signInSession;
  std::function<QCoro::Task<bool>()> logout;
};

}  // namespace ovk
