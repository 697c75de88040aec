#include "shared/helpers/pagination_show_helper.h"

#include <cmath>

namespace ovk {

int PaginationShowHelper::get(std::optional<int> lastPage, std::optional<int> perPage,
                              std::optional<int> total) {
  if (!lastPage || *lastPage <= 5) return lastPage.value_or(0) - 1;
  // A per-page of 0 (or less) would divide by zero; it counts as 1 like an absent one.
  const int per = perPage && *perPage > 0 ? *perPage : 1;
  return static_cast<int>(std::floor(static_cast<double>(total.value_or(0)) / per - 1));
}

}  // namespace ovk
