#pragma once

#include "models/token.h"
#include "models/user.h"
#include "services/app_storage_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>
#include <optional>

namespace ovk {

// Gives the stored access token, refreshed first when it expires within 20
// seconds. One refresh runs at a time in the whole process; callers that
// need one meanwhile wait for it. A refresh that fails is not reported: the
// old token comes back and the request that follows fails on its own.
class TokenService final {
 public:
  TokenService() = default;
  Q_DISABLE_COPY_MOVE(TokenService)
  static constexpr std::chrono::seconds kRefreshMargin{20};

  QCoro::Task<std::optional<Token>> token();
  QCoro::Task<std::optional<User>> authUser();

  // Whether the token must be refreshed at `now`: its expiry lies less than
  // the margin ahead, or cannot be read.
  static bool needsRefresh(const Token& token, const QDateTime& now);

 private:
  AppStorageService _storage;
  std::optional<Token> _lastToken;
  std::optional<User> _lastUser;
};

}  // namespace ovk
