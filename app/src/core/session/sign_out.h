#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

namespace ovk {

class AuthProvider;

// The sign-out behind every page's sign-out button and menu entry and after
// a changed password: through the application's AuthProvider, which runs one
// at a time, so a second press while one is under way sends nothing more and
// ends with the first. The app is signed out in memory whatever happens,
// which takes the window back to the signed-out pages through the root
// router; the outcome is false when `auth` is gone or the stored session
// could not be deleted (it would sign the app in again at the next start).
[[nodiscard]] QCoro::Task<bool> signOut(QPointer<AuthProvider> auth);

// Starts signOut() and goes on; `then` runs with its outcome once it is over
// (at once when `auth` is gone). A page's `then` checks that the page still
// lives: the sign-out usually takes it away.
void signOutThen(QPointer<AuthProvider> auth, std::function<void(bool signedOut)> then = {});

}  // namespace ovk
