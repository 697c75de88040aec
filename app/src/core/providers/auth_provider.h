#pragma once

#include "core/errors/error_model.h"
#include "core/models/user.h"
#include "core/platform/scope/notifier.h"
#include "core/services/app_storage_service.h"
#include "core/services/auth_service.h"
#include "core/services/single_flight.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ovk {

struct Password;
class SessionEnd;

// The application's sign-in state: whether anyone is signed in and who,
// whether the session saved on this machine has been read in yet, and the
// profile the last sign-up made. When the service path reports that the
// server no longer knows the session (SessionEnd), it signs out as logout()
// does and then says so.
class AuthProvider final : public Notifier {
  Q_OBJECT
 public:
  // Keeps a remembered administrator record (box "passwords").
  using AccountRecorder = std::function<QCoro::Task<void>(std::shared_ptr<Password>)>;

  explicit AuthProvider(QObject* parent = nullptr);
  AuthProvider(AuthService service, AccountRecorder recorder, QObject* parent = nullptr);

  bool isLoggedIn() const { return _isLoggedIn; }
  bool initialized() const { return _initialized; }
  const std::optional<User>& user() const { return _user; }
  void setUser(std::optional<User> user);

  std::optional<QString> pendingProfileRedirect;
  std::optional<QString> consumePendingProfileRedirect();

  // The admin page (a route name) that the admin router made after the next
  // notification opens on, in place of its first page; taken once. A page
  // that stores the user and then leaves sets it, as the router it would
  // leave through is being replaced.
  std::optional<QString> pendingAdminPage;
  std::optional<QString> consumePendingAdminPage();

  // Reads the stored user; notifies.
  QCoro::Task<void> onAppStart();
  // Nothing on success (after one notification), else what went wrong.
  QCoro::Task<std::optional<ErrorModel>> login(QString username, QString password,
                                               std::optional<QString> schoolCode = std::nullopt);
  // Remembers a "school admin" account: its record in the box, its password
  // in the secure store only.
  QCoro::Task<void> saveAdminCreds(User user, QString password);
  // Signs out in memory whatever happens; false when the stored session
  // could not be deleted (it would sign the app in again at the next start).
  // One at a time: a call while a sign-out runs sends nothing more and ends
  // with that one's outcome. Pages sign out through session/sign_out.h.
  QCoro::Task<bool> logout();

 Q_SIGNALS:
  // Signed out because the server no longer knew the session.
  void sessionEnded();

 private:
  void endSession();
  QCoro::Task<bool> signOutOnce();

  AuthService _service;
  AppStorageService _storage;
  AccountRecorder _recordAccount;
  bool _isLoggedIn = false;
  bool _initialized = false;
  bool _endingSession = false;
  std::optional<User> _user;
  std::shared_ptr<SessionEnd> _sessionEnd;
  // Shared with the sign-out's frame, which may outlive the provider.
  std::shared_ptr<SingleFlight<bool>> _signOut = std::make_shared<SingleFlight<bool>>();
};

}  // namespace ovk
