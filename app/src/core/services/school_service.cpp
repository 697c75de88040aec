/*
 * Reads the administrator's school and single pages of its billing transactions. Both calls first
 * await the admin session, which supplies the school id for the path and the bearer for the
 * request. If that fails, its failure is returned and no request goes out. Otherwise the shared
 * service helpers send the request and hand the accepted body to a reader given here.
 */
#include "core/services/school_service.h"

#include "core/services/paged_list.h"

namespace ovk {
namespace {

using json::Json;

}  // namespace

SchoolService::SchoolService(SessionAccess session) : _session(std::move(session)) {}

ResultError<School> SchoolService::schoolFromReply(const Json& body) {
  const Json& root = json::requireObject(body, "school reply");
  const Json* value = json::findFirst(root, {"group", "school", "data"});
  // {"school": []} ends here as a returned failure, which readReply passes on unchanged; a
  // ParseError thrown while reading becomes the format failure instead.
  if (value == nullptr || !value->is_object()) {
    return Failed{ErrorHelper(std::nullopt, QStringLiteral("Malformed school response")).message()};
  }
  return Succeed<School>{School::fromJson(*value)};
}

QCoro::Task<ResultError<School>> SchoolService::getSchool() const {
  const ResultError<AdminSession> admin = co_await adminSession(_session);
  if (!admin.succeeded()) co_return admin.failed();
  auto request =
      http::HttpRequest::get(QStringLiteral("/api/school/show/") % http::segment(admin.value().schoolId));
  request.bearer(admin.value().bearer);
  co_return co_await service::fetch<School>(std::move(request), service::statusModelRule(), &schoolFromReply);
}

QCoro::Task<ResultError<SchoolService::TransactionPage>> SchoolService::transactions(int page) const {
  const ResultError<AdminSession> admin = co_await adminSession(_session);
  if (!admin.succeeded()) co_return admin.failed();
  // Page 2 of school 7 asks for /api/school/billing/7/ with itemsPerPage=15 and currentPage=2.
  auto request = service::pagedGet(
      QStringLiteral("/api/school/billing/") % http::segment(admin.value().schoolId) % QLatin1Char('/'),
      page);
  request.bearer(admin.value().bearer);
  const auto transaction = [](const Json& item) {
    return Transaction::fromJson(json::requireObject(item, "transaction"));
  };
  co_return co_await service::fetchPage<Transaction>(std::move(request), "billing reply", transaction);
}

}  // namespace ovk
