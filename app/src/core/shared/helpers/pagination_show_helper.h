#pragma once

#include <optional>
#include <vector>

namespace ovk {

struct PaginationShowHelper {
  // The display count of the page-number bar for a list answer's paging record.
  static int get(std::optional<int> lastPage, std::optional<int> perPage, std::optional<int> total);

  // Marks a run of pages the bar leaves out.
  static constexpr int kGap = 0;
  // What the bar shows between its arrows, left to right: page numbers, with
  // kGap where pages are left out. At most `count` + 1 pages (`count` from
  // get(), the pages besides the current one) and at most `fit` (what its
  // width holds); always the current page (brought into 1..lastPage), and
  // the first and the last page once three or more are shown.
  static std::vector<int> pageSlots(int lastPage, int current, int count, int fit);
};

}  // namespace ovk
