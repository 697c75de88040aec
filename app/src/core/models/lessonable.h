#pragma once

#include "core/json/json.h"

#include <vorn/value.h>

#include <QString>

#include <memory>
#include <optional>

namespace ovk {

// The record a lesson belongs to (a lesson's `lessonable`), kept as no more
// than its id and title.
struct Lessonable : vorn::Record {
  std::optional<qint64> id;
  std::optional<QString> title;

  static std::shared_ptr<Lessonable> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
