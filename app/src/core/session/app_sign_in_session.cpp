/*
 * Carries out the signed-out pages' requests, either through the AuthProvider it holds weakly or
 * through services made for one call. Those services live in the coroutine frame until their
 * answer is in. Remembered accounts come from an open box and their stored passwords from the
 * secure storage gate, so the two are read separately.
 */
#include "core/session/app_sign_in_session.h"

#include "core/models/country.h"
#include "core/models/password.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "core/providers/auth_provider.h"
#include "core/services/auth_service.h"
#include "core/services/country_service.h"
#include "core/services/session_access.h"
#include "core/session/sign_out.h"
#include "core/vorn/boxes/boxes.h"

namespace ovk {
namespace {

// The integer test must precede the general number test, which integers pass too: 7 stays a
// qint64, 7.5 becomes a double. Null, arrays and objects give an invalid QVariant.
QVariant toVariant(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) return QVariant::fromValue(value.get<qint64>());
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_boolean()) return value.get<bool>();
  return {};
}

}  // namespace

AppSignInSession::AppSignInSession(AuthProvider* auth) : _auth(auth) {}

QCoro::Task<std::optional<ErrorModel>> AppSignInSession::login(QString identifier, QString password,
                                                               std::optional<QString> schoolCode) {
  // The provider may already be gone; the sign-in then answers with an error model instead of
  // calling through null.
  QPointer<AuthProvider> auth = _auth;
  if (!auth) co_return ErrorMessagesEn::unhandledException();
  co_return co_await auth->login(std::move(identifier), std::move(password), std::move(schoolCode));
}

QCoro::Task<bool> AppSignInSession::logout() { return signOut(_auth); }

void AppSignInSession::setPendingProfileRedirect(QString profileId) {
  if (_auth) _auth->pendingProfileRedirect = std::move(profileId);
}

QCoro::Task<ResultError<std::optional<QString>>> AppSignInSession::signUp(QString body, QString accountType) {
  AuthService service;
  // Awaited here, not returned as a bare task, because `service` is a local that must outlive the
  // request.
  co_return co_await service.signUp(std::move(body), std::move(accountType));
}

QCoro::Task<ResultError<QList<QVariantMap>>> AppSignInSession::getCountries() {
  CountryService service;
  auto result = co_await service.getCountries();
  if (!result.succeeded()) co_return result.failed();
  QList<QVariantMap> maps;
  for (const Country& country : result.value()) {
    QVariantMap map;
    const auto fields = country.toJson();
    for (const auto& item : fields.items())
      map.insert(QString::fromStdString(item.key()), toVariant(item.value()));
    maps.append(map);
  }
  co_return Succeed<QList<QVariantMap>>{maps};
}

QList<RememberedAccount> AppSignInSession::rememberedAccounts() {
  QList<RememberedAccount> out;
  try {
    auto& store = Boxes::store();
    // A box that is not open counts as no accounts; it is not opened here.
    if (!store.isBoxOpen(box_names::kPasswords)) return out;
    for (const auto& record : store.box<std::shared_ptr<Password>>(box_names::kPasswords).values()) {
      // Null records are skipped, so the list can be shorter than the box.
      if (record) out.append({record->id, record->email, record->password});
    }
  } catch (const std::exception&) {
    // No store (or a damaged box): nothing to offer.
  }
  return out;
}

QCoro::Task<std::optional<QString>> AppSignInSession::storedPassword(qint64 accountId) {
  auto gate = SecureStorageGate::instance();
  co_return co_await gate->read(Password::secureStoreKey(accountId));
}

QCoro::Task<ResultError<bool>> AppSignInSession::changePassword(QString body) {
  const SessionAccess session = SessionAccess::standard();
  const auto token = co_await session.token();
  AuthService service;
  co_return co_await service.resetPassword(std::move(body), token);
}

}  // namespace ovk
