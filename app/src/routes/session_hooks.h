#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "models/user.h"
#include "platform/scope/notifier.h"

namespace ovk {

// What the root router, the splash and the splitter read of the session
// state: its flags, its user, the reading of the stored session, and the
// notifier that tells when any of them changed.
struct SessionHooks {
  Notifier* changes = nullptr;
  std::function<bool()> initialized;
  std::function<bool()> isLoggedIn;
  std::function<std::optional<User>()> user;
  std::function<QCoro::Task<void>()> onAppStart;
};

}  // namespace ovk
