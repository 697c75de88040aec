#pragma once

// JSON rules of the records kept in boxes: nested records and lists by
// shared_ptr, an empty one written as null.

#include "core/json/json.h"

#include <memory>
#include <optional>
#include <vector>

namespace ovk::json {

template <typename T>
using RecordList = std::optional<std::vector<std::shared_ptr<T>>>;

// The nested record under `key`; null when absent or null; another kind fails.
template <typename T>
std::shared_ptr<T> nested(const Json& obj, std::string_view key) {
  const Json* v = object(obj, key);
  return v != nullptr ? T::fromJson(*v) : nullptr;
}

// The list under `key`; empty (not a list) when absent or null; an element
// that is not an object fails the whole record.
template <typename T>
RecordList<T> nestedList(const Json& obj, std::string_view key) {
  const Json* items = array(obj, key);
  if (items == nullptr) return std::nullopt;
  std::vector<std::shared_ptr<T>> out;
  out.reserve(items->size());
  for (const auto& item : *items) {
    if (!item.is_object()) throw ParseError("\"" + std::string(key) + "\": expected a list of objects");
    out.push_back(T::fromJson(item));
  }
  return out;
}

template <typename T>
Json mapForm(const std::shared_ptr<T>& record) {
  return record ? record->toJson() : Json(nullptr);
}

template <typename T>
Json mapForm(const RecordList<T>& list) {
  if (!list) return nullptr;
  Json out = Json::array();
  for (const auto& item : *list) out.push_back(mapForm(item));
  return out;
}

}  // namespace ovk::json
