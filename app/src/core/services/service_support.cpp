/*
 * Carries a request to the back end and turns whatever comes back into a value or an ErrorModel,
 * as the call's ReplyRule asks. exchange is the core: it sends, sorts the status into accepted or
 * refused, and on a 401 may ask whether the session has ended. fetchBody and fetchStatus build on
 * it, the first also decoding the body through decodeBody. Failures without a refused status pass
 * through reported, which may write them to the console.
 */
#include "core/services/service_support.h"

#include "core/constants/api_constants.h"
#include "core/json/list_items.h"
#include "core/platform/http/list_body.h"
#include "core/services/token_service.h"
#include "core/session/session_end.h"
#include "core/shared/helpers/url_helper.h"

#include <QCoro/QCoroFuture>
#include <QStringBuilder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace ovk::service {
namespace {

// An empty list matches nothing, so a rule with no keepsCode leaves the model's code as it was.
bool listed(const std::vector<int>& statuses, int status) {
  return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

QString urlText(const QUrl& url) { return QString::fromUtf8(url.toEncoded()); }

ErrorModel refusedModel(const http::HttpResponse& response, const ReplyRule& rule, const QUrl& url) {
  ErrorModel model;
  switch (rule.errorBody) {
    case ErrorBody::Json:
      model = response.statusModel();
      break;
    case ErrorBody::JsonOrText: {
      ResultError<json::Json> body = response.json();
      // Text that does not decode still gives a model built from the same status, with the raw
      // text in the body's place.
      model = body.succeeded() ? ErrorHelper::status(response.status, std::move(body).value())
                               : ErrorHelper(response.status, response.text()).message();
      break;
    }
    case ErrorBody::Text:
      model = ErrorHelper(response.status, response.text()).message();
      break;
  }
  // These adjustments follow the switch because each case replaces the whole model.
  if (listed(rule.keepsCode, response.status)) model.code = response.status;
  if (rule.tellsReplyMessage) {
    if (const std::optional<QString> said = model.replyMessage()) model.message = cut(*said);
  }
  if (rule.reportAs) {
    qWarning().noquote() << (*rule.reportAs % QStringLiteral(" HTTP ") % QString::number(response.status) %
                             QLatin1Char(' ') % urlText(url) % QStringLiteral(": ") % response.text());
  }
  return model;
}

}  // namespace

QCoro::Task<ResultError<http::HttpResponse>> exchange(http::HttpRequest request, ReplyRule rule) {
  request.origin(ApiConstants::baseUrl());
  // The URL and bearer are copied before the request is moved into send, as both are needed after
  // the reply; the origin is set first so that the URL includes it.
  const QUrl url = request.url();
  const QString bearer = request.bearerToken().value_or(QString());
  const http::HttpResult result = co_await http::send(std::move(request));
  if (!result.hasResponse()) co_return Failed{reported(result.failureModel(), rule)};
  const int status = result.response().status;
  // Accepted statuses leave here, so a rule that accepts 401 never starts the session check below.
  if (listed(rule.accepted, status)) co_return Succeed<http::HttpResponse>{result.response()};
  ErrorModel refused = refusedModel(result.response(), rule, url);
  if (status == 401 && rule.checksSession) {
    const bool ended = co_await TokenService::sessionEnded(bearer);
    if (ended) refused = SessionEnd::endedModel(std::move(refused));
  }
  co_return Failed{std::move(refused)};
}

ResultError<json::Json> decodeBody(const http::HttpResponse& response, const ReplyRule& rule,
                                   const json::ListItems* list) {
  ResultError<json::Json> body = list ? http::jsonWithList(response, *list) : response.json();
  if (body.succeeded()) return body;
  // Under bodyOptional a decoding failure becomes null and is not written to the console, so such
  // a call's reader must cope with null.
  if (rule.bodyOptional) return Succeed<json::Json>{nullptr};
  return Failed{reported(body.error(), rule)};
}

QCoro::Task<void> onWorkerThread(std::function<void()> work) { co_await QtConcurrent::run(std::move(work)); }

QString cut(const QString& text) {
  // Sizes count UTF-16 units: 240 pass whole, 241 become the first 240 plus "…", or 239 plus "…"
  // when the unit at index 239 opens a surrogate pair.
  if (text.size() <= kMessageCut) return text;
  qsizetype end = kMessageCut;
  if (text[end - 1].isHighSurrogate()) --end;  // never split a character
  return text.left(end) % QStringLiteral("…");
}

ErrorModel reported(ErrorModel model, const ReplyRule& rule) {
  const Failure* failure = model.failure();
  // The model comes back unchanged either way; the rule decides only whether a line is written.
  if (!rule.reportAs || failure == nullptr) return model;
  qWarning().noquote() << (*rule.reportAs % QStringLiteral(" error (no HTTP response): ") % failure->detail);
  return model;
}

http::HttpRequest pagedGet(const QString& path, int page) {
  auto request = http::HttpRequest::get(path);
  request.query(QStringLiteral("itemsPerPage"), QString::number(UrlHelper::kItemsPerPage))
      .query(QStringLiteral("currentPage"), QString::number(page));
  return request;
}

// The result refers into `body`, which must outlive it. A missing list throws, so call this from a
// reader whose exceptions are caught, as in readReply.
const json::Json& pageItems(const json::Json& body, std::string_view what) {
  const json::Json* data = json::array(json::requireObject(body, what), "data");
  if (data == nullptr) throw json::ParseError(std::string(what) + ": no \"data\" list");
  return *data;
}

QCoro::Task<ResultError<json::Json>> fetchBody(http::HttpRequest request, ReplyRule rule) {
  // The rule is copied, not moved, because decodeBody needs it after the wait.
  const ResultError<http::HttpResponse> reply = co_await exchange(std::move(request), rule);
  if (!reply.succeeded()) co_return reply.failed();
  co_return decodeBody(reply.value(), rule);
}

QCoro::Task<ResultError<bool>> fetchStatus(http::HttpRequest request, ReplyRule rule) {
  const ResultError<http::HttpResponse> reply = co_await exchange(std::move(request), std::move(rule));
  if (!reply.succeeded()) co_return reply.failed();
  co_return Succeed<bool>{true};
}

QCoro::Task<ResultError<bool>> fetchStatus(SessionAccess session, TokenRule tokens, http::HttpRequest request,
                                           ReplyRule rule) {
  const ResultError<http::HttpRequest> sent =
      co_await authorise(std::move(session), tokens, std::move(request));
  // Without an authorised request nothing is sent, and the caller gets the failure from authorise.
  if (!sent.succeeded()) co_return sent.failed();
  co_return co_await fetchStatus(sent.value(), std::move(rule));
}

}  // namespace ovk::service
