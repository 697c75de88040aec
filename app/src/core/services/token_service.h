#pragma once

#include "core/models/token.h"
#include "core/models/user.h"
#include "core/services/app_storage_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>
#include <optional>

namespace ovk {

// Hands out the stored access token, refreshing it first when fewer than 20
// seconds of it are left (kRefreshMargin) or its expiry is unknown. One
// refresh runs at a time in the whole process; callers that need one
// meanwhile wait for it. A refresh that fails is not reported: the
// old token comes back and the request that follows fails on its own.
// When that request is refused with 401, sessionEnded tells whether the
// server still knows the session.
class TokenService final {
 public:
  TokenService() = default;
  Q_DISABLE_COPY_MOVE(TokenService)
  static constexpr std::chrono::seconds kRefreshMargin{20};

  QCoro::Task<std::optional<Token>> token();
  QCoro::Task<std::optional<User>> authUser();

  // A request with `accessToken` was refused with 401: true when the server
  // no longer knows the session, that is when the token is still the stored
  // one and a refresh with it is refused with 401 too (one already refused
  // is not sent again). Then SessionEnd is told, once per call. False when
  // the session goes on (the refresh gave a new token), was replaced or
  // signed out meanwhile, or the refresh got no answer.
  static QCoro::Task<bool> sessionEnded(QString accessToken);

  // Whether the token must be refreshed at `now`: its expiry lies less than
  // the margin ahead, or cannot be read.
  static bool needsRefresh(const Token& token, const QDateTime& now);

 private:
  AppStorageService _storage;
  std::optional<Token> _lastToken;
  std::optional<User> _lastUser;
};

}  // namespace ovk
