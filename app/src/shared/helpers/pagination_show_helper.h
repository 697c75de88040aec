#pragma once

#include <optional>

namespace ovk {

struct PaginationShowHelper {
  // The display count of the page-number bar for a list answer's paging record.
  static int get(std::optional<int> lastPage, std::optional<int> perPage, std::optional<int> total);
};

}  // namespace ovk
