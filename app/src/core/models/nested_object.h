#pragma once

#include "core/json/json.h"

namespace ovk::json {

// The nested object under `key`, an empty one when it is missing or null
// (its fields then read as empty); another kind fails the record.
inline const Json& objectOrEmpty(const Json& obj, std::string_view key) {
  static const Json empty = Json::object();
  const Json* v = object(obj, key);
  return v != nullptr ? *v : empty;
}

}  // namespace ovk::json
