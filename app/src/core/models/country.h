#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// One country of the sign-up list.
struct Country {
  std::optional<QString> id;  // "id" as text, else the code
  std::optional<QString> name;
  std::optional<QString> code;

  static Country fromJson(const json::Json& json);
  json::Json toJson() const;  // {"id", "name", "code"}
};

// A school's county.
struct County {
  std::optional<qint64> id;
  std::optional<QString> name;

  static County fromJson(const json::Json& json);
  json::Json toJson() const;  // {"id", "name"}
};

}  // namespace ovk
