/*
 * Holds a teacher's id, optional status and nested user account, read from and written to JSON.
 */
#pragma once

#include "core/json/json.h"
#include "core/models/indirect.h"
#include "core/models/record_id.h"

#include <optional>

namespace ovk {

struct User;

struct Teacher {
  RecordId id;
  std::optional<bool> status;
  Indirect<User> user;

  static Teacher fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
