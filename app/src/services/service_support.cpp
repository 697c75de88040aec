#include "services/service_support.h"

namespace ovk::service {

QCoro::Task<std::optional<QString>> requiredToken(std::shared_ptr<TokenService> tokens) {
  const std::optional<Token> token = co_await tokens->token();
  if (!token || !token->accessToken || token->accessToken->isEmpty()) co_return std::nullopt;
  co_return token->accessToken;
}

QCoro::Task<std::optional<QString>> storedToken(std::shared_ptr<TokenService> tokens) {
  const std::optional<Token> token = co_await tokens->token();
  if (!token) co_return std::nullopt;
  co_return token->accessToken.value_or(QString());
}

}  // namespace ovk::service
