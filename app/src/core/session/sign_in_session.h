#pragma once

#include "core/errors/error_model.h"
#include "core/errors/result_error.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ovk {

// One remembered administrator account offered by the sign-in page.
struct RememberedAccount {
  std::optional<qint64> id;
  std::optional<QString> email;
  std::optional<QString> password;  // only in records from earlier data
};

// What the signed-out pages and the change-password form ask of the session
// and its services. Each call copies what it needs; the pages drop results
// that arrive after they have gone.
class SignInSession {
 public:
  SignInSession() = default;
  virtual ~SignInSession() = default;
  Q_DISABLE_COPY_MOVE(SignInSession)

  // The session's sign-in: nothing on success, else the failure's model.
  virtual QCoro::Task<std::optional<ErrorModel>> login(QString identifier, QString password,
                                                       std::optional<QString> schoolCode) = 0;
  virtual QCoro::Task<bool> logout() = 0;
  // Remembers the profile made by a sign-up for the student app.
  virtual void setPendingProfileRedirect(QString profileId) = 0;
  // Creates the account; the first profile's id when the answer lists one.
  virtual QCoro::Task<ResultError<std::optional<QString>>> signUp(QString body, QString accountType) = 0;
  // The countries in their map form {"id", "name", "code"}.
  virtual QCoro::Task<ResultError<QList<QVariantMap>>> getCountries() = 0;
  // The remembered administrator accounts, read anew at each call.
  virtual QList<RememberedAccount> rememberedAccounts() = 0;
  // The password kept in the secure store for a remembered account, if any.
  virtual QCoro::Task<std::optional<QString>> storedPassword(qint64 accountId) = 0;
  // Reads the access token (refreshing it when due), then sends the change.
  virtual QCoro::Task<ResultError<bool>> changePassword(QString body) = 0;
};

}  // namespace ovk
