#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// The signed-in user's role; its name decides the admin or the student app.
struct Role {
  std::optional<qint64> id;  // a text id is dropped
  std::optional<QString> name;

  static Role fromJson(const json::Json& json);
  json::Json toJson() const;
};

// The {"id", "name"} writer shared by Role and County.
json::Json idNameJson(const std::optional<qint64>& id, const std::optional<QString>& name);

}  // namespace ovk
