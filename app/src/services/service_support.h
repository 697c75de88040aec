#pragma once

// What the learner-side services share: reading an accepted reply into a
// result, with the status model for another status and the failure model
// for no reply or a reply of the wrong shape.

#include "json/json.h"
#include "platform/http/http_client.h"
#include "services/token_service.h"
#include "shared/helpers/result_error.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace ovk::service {

// The status model of a reply status the operation does not accept: the
// body decoded as JSON, else its raw text, as the errors of that status (so
// a 401 stays "Unauthenticated" whatever body came with it).
ErrorModel httpError(const http::HttpResponse& response);

// No reply gives the failure model, a status outside `accepted` httpError,
// else Succeed with the status.
ResultError<int> acceptStatus(const http::HttpResult& result, const std::vector<int>& accepted);

// Sends the request; on an accepted status `read` turns the decoded body
// into the value. A ParseError (wrong JSON kinds, a missing "meta", ...)
// becomes the unhandled failure model; nothing is thrown to the caller.
template <typename T, typename Reader>
QCoro::Task<ResultError<T>> fetch(http::HttpRequest request, std::vector<int> statuses, Reader read) {
  const http::HttpResult result = co_await http::send(std::move(request));
  const ResultError<int> status = acceptStatus(result, statuses);
  if (!status.succeeded()) co_return status.failed();
  try {
    co_return Succeed<T>{read(json::parse(result.response().bytes))};
  } catch (const std::exception& e) {
    co_return Failed{ErrorHelper::failure(Failure::format(QString::fromUtf8(e.what())))};
  }
}

// A list under `key` of an object reply: missing or null is empty, items
// that are not objects are skipped, the reply's order is kept.
template <typename T, typename Record>
QCoro::Task<ResultError<std::vector<T>>> fetchList(http::HttpRequest request, std::string_view key,
                                                   Record fromJson) {
  return fetch<std::vector<T>>(std::move(request), {200},
                               [listKey = std::string(key), fromJson](const json::Json& body) {
                                 return json::listUnder<T>(body, listKey, fromJson);
                               });
}

// The session's non-empty access token, or nothing (then the caller answers
// with the 401 model and sends nothing).
QCoro::Task<std::optional<QString>> requiredToken(std::shared_ptr<TokenService> tokens);

// Any stored token's access token, empty when it has none; nothing only when
// no token is stored.
QCoro::Task<std::optional<QString>> storedToken(std::shared_ptr<TokenService> tokens);

// 401 "Unauthenticated", for an operation that found no token.
inline Failed unauthenticated() { return Failed{ErrorMessagesEn::e401()}; }

}  // namespace ovk::service
