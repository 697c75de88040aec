/*
 * Reads the administrator's school and its billing transactions from the server. Both requests
 * take the same path: admin() turns the session into a token and school id, the request is sent,
 * and the reply is accepted only with status 200. Bodies are decoded inside a try block, so
 * malformed JSON reaches the caller as a failure and not as an exception. Each step returns early,
 * and a missing session or school means nothing is sent to these endpoints.
 */
#include "services/school_service.h"

#include "platform/http/http_client.h"
#include "shared/helpers/error_helper.h"
#include "shared/helpers/url_helper.h"

namespace ovk {
namespace {

using json::Json;

// Carries the text of the decoding exception into the failure model, so the cause of a bad body is
// kept.
ErrorModel formatFailure(const std::exception& e) {
  return ErrorHelper::failure(Failure::format(QString::fromUtf8(e.what())));
}

// The session rule of the school requests: a token (even with an empty
// access token) and a stored user; then the user's school id.
struct Admin {
  QString accessToken;
  // Never empty and never the text "null": schoolIdOf turns both into nothing, which ends admin()
  // first.
  QString schoolId;
};

QCoro::Task<ResultError<Admin>> admin(SessionAccess session) {
  const std::optional<Token> token = co_await session.token();
  const std::optional<User> user = co_await session.authUser();
  if (!token || !user) co_return Failed{ErrorHelper(401, std::monostate{}).message()};
  // Uses the stored user's school if there is one and otherwise fetches the user anew once. Only
  // after that does the call fail, with an error distinct from the 401 above.
  const std::optional<QString> schoolId = co_await resolveSchoolId(session, *user);
  if (!schoolId) co_return Failed{noSchoolError()};
  co_return Succeed<Admin>{{token->accessToken.value_or(QString()), *schoolId}};
}

}  // namespace

SchoolService::SchoolService(SessionAccess session) : _session(std::move(session)) {}

// Two kinds of bad reply leave by different ways: a root that is not an object throws from
// requireObject, while a missing or non-object record is returned as a failure. Callers need to
// handle both, as getSchool does with its try block.
ResultError<School> SchoolService::schoolFromReply(const Json& body) {
  const Json& root = json::requireObject(body, "school reply");
  const Json* value = json::findFirst(root, {"group", "school", "data"});
  if (value == nullptr || !value->is_object()) {
    return Failed{ErrorHelper(std::nullopt, QStringLiteral("Malformed school response")).message()};
  }
  return Succeed<School>{School::fromJson(*value)};
}

QCoro::Task<ResultError<School>> SchoolService::getSchool() const {
  // A member coroutine holds only a pointer to its service. The session is copied into the frame
  // before the first wait, so nothing after it reads a member.
  const SessionAccess session = _session;
  const ResultError<Admin> who = co_await admin(session);
  if (!who) co_return who.failed();
  const http::HttpResult result = co_await http::send(
      http::HttpRequest::get(QStringLiteral("/api/school/show/") % http::segment(who.value().schoolId))
          .bearer(who.value().accessToken));
  // A result without a response has no status to look at, so this test has to come before
  // response().
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (response.status != 200) co_return Failed{response.statusModel()};
  try {
    co_return schoolFromReply(json::parse(json::toStd(response.text())));
  } catch (const std::exception& e) {
    co_return Failed{formatFailure(e)};
  }
}

QCoro::Task<ResultError<SchoolService::TransactionPage>> SchoolService::transactions(int page) const {
  const SessionAccess session = _session;
  const ResultError<Admin> who = co_await admin(session);
  if (!who) co_return who.failed();
  const http::HttpResult result = co_await http::send(
      http::HttpRequest::get(QStringLiteral("/api/school/billing/") % http::segment(who.value().schoolId) %
                             QLatin1Char('/'))
          .query(QStringLiteral("itemsPerPage"), QString::number(UrlHelper::kItemsPerPage))
          .query(QStringLiteral("currentPage"), QString::number(page))
          .bearer(who.value().accessToken));
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (response.status != 200) co_return Failed{response.statusModel()};
  try {
    const Json body = json::parse(json::toStd(response.text()));
    const Paginated paging = Paginated::fromJson(body);
    std::vector<Transaction> items;
    // When json::array finds no list the page is empty but still succeeds, with its paging kept.
    // An item that is not an object fails the whole page.
    if (const Json* data = json::array(json::requireObject(body, "billing reply"), "data")) {
      for (const auto& item : *data) items.push_back(Transaction::fromJson(json::requireObject(item, "transaction")));
    }
    co_return Succeed<TransactionPage>{{std::move(items), paging}};
  } catch (const std::exception& e) {
    co_return Failed{formatFailure(e)};
  }
}

}  // namespace ovk
