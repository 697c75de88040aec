/*
 * Turns HTTP replies into results and reads the access token for callers. The two token readers
 * differ on an empty token: requiredToken treats it as no token, storedToken passes it on as an
 * empty string.
 */
#include "services/service_support.h"

#include <algorithm>

namespace ovk::service {

ErrorModel httpError(const http::HttpResponse& response) {
  // The false argument makes the parser return a discarded value instead of throwing, so an HTML
  // error page falls through to the raw-text model below.
  auto body = nlohmann::ordered_json::parse(response.text().toStdString(), nullptr, false);
  if (body.is_discarded()) return ErrorHelper(response.status, response.text()).message();
  return ErrorHelper::status(response.status, std::move(body));
}

ResultError<int> acceptStatus(const http::HttpResult& result, const std::vector<int>& accepted) {
  if (!result.hasResponse()) return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (std::find(accepted.begin(), accepted.end(), response.status) == accepted.end())
    return Failed{httpError(response)};
  return Succeed<int>{response.status};
}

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
