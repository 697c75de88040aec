#pragma once

#include "core/errors/result_error.h"
#include "core/models/token.h"
#include "core/models/user.h"
#include "core/services/app_storage_service.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace ovk {

class OfflineAuthCache;

// The back end's session and account calls. Keeps the stored "access_token"
// and "auth_user" entries current, and hands each sign-in to the offline
// login cache (which logout clears again). The object may die while a call
// runs: each call copies its collaborators first.
class AuthService final {
 public:
  static constexpr std::chrono::milliseconds kSignUpTimeLimit{15000};
  // Test seam for the sign-up time limit.
  static inline std::chrono::milliseconds signUpTimeLimit = kSignUpTimeLimit;

  AuthService();
  AuthService(AppStorageService storage, std::shared_ptr<OfflineAuthCache> cache);

  // By e-mail when the identifier contains "@", else by admission number
  // with the school code. Fails unless the session could be stored.
  QCoro::Task<ResultError<std::pair<User, Token>>> loginWithUsernameAndPassword(
      QString identifier, QString password, std::optional<QString> schoolCode);
  QCoro::Task<ResultError<Token>> refresh(QString accessToken);
  QCoro::Task<ResultError<User>> refreshAuthUser();
  QCoro::Task<ResultError<bool>> updateProfile(QString body);
  QCoro::Task<ResultError<bool>> resetPassword(QString body, std::optional<Token> token);
  // The new profile's id, when the reply names one.
  QCoro::Task<ResultError<std::optional<QString>>> signUp(QString form, QString accountType);
  // Clears the local session and the offline cache, then tells the server
  // without waiting. True once the local session is gone.
  QCoro::Task<bool> logout();

 private:
  AppStorageService _storage;
  std::shared_ptr<OfflineAuthCache> _cache;
};

}  // namespace ovk
