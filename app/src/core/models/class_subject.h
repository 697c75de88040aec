#pragma once

#include "core/json/json.h"

#include <vorn/value.h>

#include <memory>
#include <optional>

namespace ovk {

struct ClassModel;
struct Subject;

// Which subject of which class a lesson is taught under (a lesson's
// `classSubject`): the link record that holds both sides.
struct ClassSubject : vorn::Record {
  std::optional<qint64> id;
  std::shared_ptr<Subject> subject;
  std::shared_ptr<ClassModel> classModel;  // "class"

  static std::shared_ptr<ClassSubject> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
