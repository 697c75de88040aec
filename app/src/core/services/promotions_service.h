#pragma once

#include "core/errors/result_error.h"
#include "core/models/promotion.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace ovk {

// The back end's public promotions; never sends a token.
class PromotionsService final {
 public:
  PromotionsService() = default;
  Q_DISABLE_COPY_MOVE(PromotionsService)
  // Each given value is sent, an empty text included; "limit" is always 100.
  QCoro::Task<ResultError<std::vector<Promotion>>> list(
      std::optional<QString> educationTrackCode = std::nullopt,
      std::optional<QString> mediaType = std::nullopt,
      std::optional<QString> categoryCode = std::nullopt) const;
  QCoro::Task<ResultError<std::vector<PromotionCategory>>> listCategories() const;
};

}  // namespace ovk
