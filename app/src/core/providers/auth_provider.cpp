/*
 * Holds who is signed in and changes that state through coroutines that call the sign-in service
 * and then notify listeners. The provider may be destroyed while one is suspended, so they copy
 * the members they need before the first wait and check a QPointer before touching the provider
 * again. A session ended by the server goes through the same logout() as a sign-out asked for by a
 * page.
 */
#include "core/providers/auth_provider.h"

#include "core/models/password.h"
#include "core/platform/scope/app_env.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "core/session/session_end.h"
#include "core/vorn/boxes/boxes.h"

#include <QPointer>

namespace ovk {
namespace {

QCoro::Task<void> putInPasswordsBox(std::shared_ptr<Password> record) {
  // Taken out first, because the put below moves the record away. The record must have an id.
  const qint64 id = *record->id;
  auto box = co_await Boxes::store().openBox<std::shared_ptr<Password>>(box_names::kPasswords);
  co_await box.put(vorn::Key(id), std::move(record));
}

}  // namespace

AuthProvider::AuthProvider(QObject* parent) : AuthProvider(AuthService(), putInPasswordsBox, parent) {}

AuthProvider::AuthProvider(AuthService service, AccountRecorder recorder, QObject* parent)
    : Notifier(parent),
      _service(std::move(service)),
      _recordAccount(std::move(recorder)),
      _sessionEnd(AppEnv::shared<SessionEnd>()) {
  connect(_sessionEnd.get(), &SessionEnd::ended, this, &AuthProvider::endSession);
}

void AuthProvider::endSession() {
  // Every request refused at the same moment reports it; the first signs out.
  if (!_isLoggedIn || _endingSession) return;
  // _isLoggedIn stays true until the service has finished the sign-out, so this flag turns away
  // the reports that arrive meanwhile.
  _endingSession = true;
  // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
  // frame, while captures die with the lambda object at the end of this statement.
  [](QPointer<AuthProvider> self) -> QCoro::Task<void> {
    co_await self->logout();
    if (!self) co_return;
    self->_endingSession = false;
    Q_EMIT self->sessionEnded();
  }(this);
}

void AuthProvider::setUser(std::optional<User> user) {
  _user = std::move(user);
  notifyListeners();
}

std::optional<QString> AuthProvider::consumePendingProfileRedirect() {
  return std::exchange(pendingProfileRedirect, std::nullopt);
}

std::optional<QString> AuthProvider::consumePendingAdminPage() {
  return std::exchange(pendingAdminPage, std::nullopt);
}

QCoro::Task<void> AuthProvider::onAppStart() {
  QPointer<AuthProvider> self(this);
  AppStorageService storage = _storage;
  auto user = co_await storage.authUser();
  if (!self) co_return;
  _user = std::move(user);
  _isLoggedIn = _user.has_value();
  // Set whether or not a user was stored: it says that the reading is over, not that someone is
  // signed in.
  _initialized = true;
  notifyListeners();
}

QCoro::Task<std::optional<ErrorModel>> AuthProvider::login(QString username, QString password,
                                                           std::optional<QString> schoolCode) {
  QPointer<AuthProvider> self(this);
  AuthService service = _service;
  const auto signedIn = co_await service.loginWithUsernameAndPassword(username, password, schoolCode);
  // A refused sign-in leaves the state as it was and notifies nobody.
  if (!signedIn.succeeded()) co_return signedIn.error();
  if (!self) co_return std::nullopt;
  _user = signedIn.value().first;
  _isLoggedIn = true;
  saveAdminCreds(*_user, password);  // runs on; the sign-in does not wait

  const auto refreshed = co_await service.refreshAuthUser();
  if (!self) co_return std::nullopt;
  // When the refresh fails, the sign-in still stands with the user from the first reply.
  if (refreshed.succeeded()) _user = refreshed.value();
  notifyListeners();
  co_return std::nullopt;
}

QCoro::Task<void> AuthProvider::saveAdminCreds(User user, QString password) {
  if (!user.id || !user.role || !user.role->name ||
      user.role->name->toLower() != QLatin1String("school admin")) {
    co_return;
  }
  // The last use of a member: from here on the coroutine may outlive the provider.
  AccountRecorder record = _recordAccount;
  auto entry = std::make_shared<Password>();
  entry->id = user.id;
  entry->firstName = user.firstName;
  entry->lastName = user.lastName;
  entry->phoneNo = user.phoneNo;
  entry->email = user.email;
  // A failed record is only logged, so the password below is still stored.
  try {
    if (record) co_await record(entry);  // tests may run without the box store
  } catch (const std::exception& e) {
    qWarning().noquote() << "remembering the administrator account failed:" << e.what();
  }
  co_await SecureStorageGate::instance()->write(Password::secureStoreKey(*user.id), password);
}

QCoro::Task<bool> AuthProvider::logout() {
  std::shared_ptr<SingleFlight<bool>> flight = _signOut;
  // Called at once by the first caller only, while the provider surely lives.
  const auto start = [this] { return signOutOnce(); };
  const bool done = co_await flight->run(start);
  co_return done;
}

QCoro::Task<bool> AuthProvider::signOutOnce() {
  QPointer<AuthProvider> self(this);
  AuthService service = _service;
  const bool done = co_await service.logout();
  // The server was told to revoke the token, so the app is signed out even
  // when the stored session could not be deleted; false reports that.
  if (!done) qWarning("signing out: the stored session could not be deleted");
  if (!self) co_return done;
  // _user is left as it was, so after a sign-out isLoggedIn() is the one to ask, not user().
  _isLoggedIn = false;
  notifyListeners();
  co_return done;
}

}  // namespace ovk
