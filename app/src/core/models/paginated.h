#pragma once

#include "core/json/json.h"

#include <optional>

namespace ovk {

// The paging block of a list response, read from its "meta" object.
struct Paginated {
  std::optional<qint64> currentPage;
  std::optional<qint64> from;
  std::optional<qint64> lastPage;
  std::optional<qint64> perPage;
  std::optional<qint64> to;
  std::optional<qint64> total;

  // Takes the whole response body; a body without a "meta" object fails.
  static Paginated fromJson(const json::Json& body);
  json::Json toJson() const;  // the six keys flat
};

}  // namespace ovk
