/*
 * Signs out through a weakly held AuthProvider, either awaited or started from plain code with a
 * callback.
 */
#include "core/session/sign_out.h"

#include "core/providers/auth_provider.h"

namespace ovk {

QCoro::Task<bool> signOut(QPointer<AuthProvider> auth) {
  if (!auth) co_return false;
  const bool done = co_await auth->logout();
  co_return done;
}

void signOutThen(QPointer<AuthProvider> auth, std::function<void(bool signedOut)> then) {
  // The values are parameters, not captures: parameters live in the coroutine frame, captures
  // would go with the temporary lambda.
  [](QPointer<AuthProvider> auth, std::function<void(bool)> then) -> QCoro::Task<void> {
    const bool done = co_await signOut(std::move(auth));
    if (then) then(done);
  }(std::move(auth), std::move(then));
}

}  // namespace ovk
