#include "core/shared/helpers/pagination_show_helper.h"

#include <algorithm>
#include <cmath>

namespace ovk {

int PaginationShowHelper::get(std::optional<int> lastPage, std::optional<int> perPage,
                              std::optional<int> total) {
  if (!lastPage || *lastPage <= 5) return lastPage.value_or(0) - 1;
  // A per-page of 0 (or less) would divide by zero; it counts as 1 like an absent one.
  const int per = perPage && *perPage > 0 ? *perPage : 1;
  return static_cast<int>(std::floor(static_cast<double>(total.value_or(0)) / per - 1));
}

std::vector<int> PaginationShowHelper::pageSlots(int lastPage, int current, int count, int fit) {
  std::vector<int> slots;
  if (lastPage < 1) return slots;
  current = std::clamp(current, 1, lastPage);
  const int shown = std::clamp(std::min(count, fit - 1) + 1, 1, lastPage);
  std::vector<int> pages;
  if (shown >= 3 && shown < lastPage) {
    // The ends, and a window around the current page between them.
    const int inner = shown - 2;
    const int start = std::clamp(current - inner / 2, 2, lastPage - inner);
    pages.push_back(1);
    for (int p = start; p < start + inner; ++p) pages.push_back(p);
    pages.push_back(lastPage);
  } else {
    const int start = std::clamp(current - shown / 2, 1, lastPage - shown + 1);
    for (int p = start; p < start + shown; ++p) pages.push_back(p);
  }
  int previous = 0;
  for (const int p : pages) {
    if (p > previous + 1) slots.push_back(kGap);
    slots.push_back(p);
    previous = p;
  }
  if (previous < lastPage) slots.push_back(kGap);
  return slots;
}

}  // namespace ovk
