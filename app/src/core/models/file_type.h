#pragma once

#include "core/json/json.h"

#include <vorn/value.h>

#include <QString>

#include <memory>
#include <optional>

namespace ovk {

// The kind of a file of the content tree.
struct FileType : vorn::Record {
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<QString> slug;

  static std::shared_ptr<FileType> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
