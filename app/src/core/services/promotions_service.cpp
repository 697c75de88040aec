/*
 * Fetches promotions and their categories with plain GET requests, using the helper form that
 * takes no session. Optional filters become query values, and each array item in the reply is
 * turned into a model by its fromJson.
 */
#include "core/services/promotions_service.h"

#include "core/services/service_support.h"

namespace ovk {

QCoro::Task<ResultError<std::vector<Promotion>>> PromotionsService::list(
    std::optional<QString> educationTrackCode, std::optional<QString> mediaType,
    std::optional<QString> categoryCode) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/promotions"));
  // A filter without a value leaves its key out of the query altogether, which differs from
  // sending it empty.
  if (mediaType) request.query(QStringLiteral("media_type"), *mediaType);
  if (educationTrackCode) request.query(QStringLiteral("education_track_code"), *educationTrackCode);
  if (categoryCode) request.query(QStringLiteral("promotion_category_code"), *categoryCode);
  request.query(QStringLiteral("limit"), QStringLiteral("100"));
  co_return co_await service::fetchList<Promotion>(std::move(request), "promotions", &Promotion::fromJson,
                                                   service::longListRule());
}

// Takes no filters and sends no limit, and leaves the reply rule at the helper's default.
QCoro::Task<ResultError<std::vector<PromotionCategory>>> PromotionsService::listCategories() const {
  co_return co_await service::fetchList<PromotionCategory>(
      http::HttpRequest::get(QStringLiteral("/api/promotions/categories")), "categories",
      &PromotionCategory::fromJson);
}

}  // namespace ovk
