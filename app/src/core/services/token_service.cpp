#include "core/services/token_service.h"

#include "core/platform/clock/clock.h"
#include "core/services/auth_service.h"
#include "core/services/single_flight.h"
#include "core/session/session_end.h"

namespace ovk {
namespace {

// The refresh under way, shared by every TokenService of the process, and
// the last access token whose refresh the server refused.
struct TokenRefresh {
  SingleFlight<ResultError<Token>> flight;
  QString refused;

  QCoro::Task<ResultError<Token>> run(QString accessToken) {
    const auto start = [accessToken]() -> QCoro::Task<ResultError<Token>> {
      co_return co_await AuthService().refresh(accessToken);
    };
    ResultError<Token> refreshed = co_await flight.run(start);
    if (!refreshed.succeeded() && refreshed.error().code == 401) refused = accessToken;
    co_return refreshed;
  }
};

}  // namespace

bool TokenService::needsRefresh(const Token& token, const QDateTime& now) {
  if (!token.expiryDate) return true;
  // Instants, never local times: no time-zone lookup on every request.
  const qint64 margin = std::chrono::milliseconds(kRefreshMargin).count();
  return token.expiryDate->millisecondsSinceEpoch() - margin < now.toMSecsSinceEpoch();
}

QCoro::Task<std::optional<Token>> TokenService::token() {
  _lastToken = co_await _storage.token();
  if (!_lastToken || !needsRefresh(*_lastToken, Clock::current())) co_return std::optional<Token>(_lastToken);

  auto refresh = AppEnv::shared<TokenRefresh>();
  const ResultError<Token> refreshed = co_await refresh->run(_lastToken->accessToken.value_or(QString()));
  if (refreshed.succeeded()) _lastToken = refreshed.value();
  co_return std::optional<Token>(_lastToken);
}

QCoro::Task<bool> TokenService::sessionEnded(QString accessToken) {
  if (accessToken.isEmpty()) co_return false;
  // A token replaced since (a refresh, another sign-in) or gone (signed out)
  // says nothing about the session now.
  const std::optional<Token> stored = co_await AppStorageService().token();
  if (!stored || stored->accessToken.value_or(QString()) != accessToken) co_return false;
  auto refresh = AppEnv::shared<TokenRefresh>();
  if (refresh->refused != accessToken) {
    const ResultError<Token> refreshed = co_await refresh->run(accessToken);
    if (refreshed.succeeded() || refreshed.error().code != 401) co_return false;
    // Signed out while the refresh ran: nothing more to end.
    const std::optional<Token> still = co_await AppStorageService().token();
    if (!still || still->accessToken.value_or(QString()) != accessToken) co_return false;
  }
  AppEnv::get<SessionEnd>().report();
  co_return true;
}

QCoro::Task<std::optional<User>> TokenService::authUser() {
  _lastUser = co_await _storage.authUser();
  co_return std::optional<User>(_lastUser);
}

}  // namespace ovk
