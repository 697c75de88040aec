/*
 * Reads the stored token and user, and replaces a token that is about to expire before handing it
 * out. token() loads from storage on each call, asks needsRefresh(), and joins the shared flight
 * when a new token is needed.
 */
#include "services/token_service.h"

#include "platform/clock/clock.h"
#include "services/auth_service.h"
#include "services/single_flight.h"

namespace ovk {
namespace {

// The refresh under way, shared by every TokenService of the process.
struct TokenRefresh {
  SingleFlight<ResultError<Token>> flight;
};

}  // namespace

bool TokenService::needsRefresh(const Token& token, const QDateTime& now) {
  if (!token.expiryDate) return true;
  const QDateTime expiry = json::toQDateTime(*token.expiryDate);
  if (!expiry.isValid()) return true;
  // The comparison is strict: with expiry at 12:00:00, 11:59:40 still passes and one millisecond
  // later asks for a refresh.
  return expiry.addSecs(-kRefreshMargin.count()) < now;
}

QCoro::Task<std::optional<Token>> TokenService::token() {
  _lastToken = co_await _storage.token();
  // An empty storage gives nullopt without a refresh.
  if (!_lastToken || !needsRefresh(*_lastToken, Clock::current())) co_return std::optional<Token>(_lastToken);

  const QString accessToken = _lastToken->accessToken.value_or(QString());
  auto refresh = AppEnv::shared<TokenRefresh>();
  const auto start = [accessToken]() -> QCoro::Task<ResultError<Token>> {
    co_return co_await AuthService().refresh(accessToken);
  };
  const ResultError<Token> refreshed = co_await refresh->flight.run(start);
  if (refreshed.succeeded()) _lastToken = refreshed.value();
  co_return std::optional<Token>(_lastToken);
}

QCoro::Task<std::optional<User>> TokenService::authUser() {
  _lastUser = co_await _storage.authUser();
  co_return std::optional<User>(_lastUser);
}

}  // namespace ovk
