#pragma once

#include "core/json/json.h"
#include "core/models/topic.h"

#include <vorn/value.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// A subject of a class.
struct Subject : vorn::Record {
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<qint64> topicsCount;
  std::optional<std::vector<std::shared_ptr<persisted::Topic>>> topics;
  std::optional<bool> hasDownloaded;  // false when read from JSON

  static std::shared_ptr<Subject> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
