#pragma once

#include "core/json/json.h"
#include "core/models/subject.h"

#include <vorn/vorn_object.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// A school class of the legacy content tree; stored in the box "classes"
// under its id, with everything nested in it.
struct ClassModel : vorn::VornObject {
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<qint64> subjectsCount;
  std::optional<std::vector<std::shared_ptr<Subject>>> subjects;
  std::optional<bool> hasDownloaded;  // false when read from JSON

  static std::shared_ptr<ClassModel> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
