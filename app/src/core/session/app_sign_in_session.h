#pragma once

#include "core/session/sign_in_session.h"

#include <QPointer>

namespace ovk {

class AuthProvider;

// The signed-out pages' session: the application's AuthProvider for signing
// in and out, and services of its own (AuthService, the session access,
// CountryService) for the rest, as each page makes its own.
class AppSignInSession : public SignInSession {
 public:
  explicit AppSignInSession(AuthProvider* auth);

  QCoro::Task<std::optional<ErrorModel>> login(QString identifier, QString password,
                                               std::optional<QString> schoolCode) override;
  QCoro::Task<bool> logout() override;
  void setPendingProfileRedirect(QString profileId) override;
  QCoro::Task<ResultError<std::optional<QString>>> signUp(QString body, QString accountType) override;
  QCoro::Task<ResultError<QList<QVariantMap>>> getCountries() override;
  QList<RememberedAccount> rememberedAccounts() override;
  QCoro::Task<std::optional<QString>> storedPassword(qint64 accountId) override;
  QCoro::Task<ResultError<bool>> changePassword(QString body) override;

 private:
  QPointer<AuthProvider> _auth;
};

}  // namespace ovk
