/*
 * Flattens a bookmark's nested JSON (lesson, topic, unit, level) into one flat entry. Each level
 * is looked up in the one before it, and a missing level is replaced by an empty object, so
 * everything below it reads as missing too.
 */
#include "models/bookmark_entry.h"

namespace ovk {

namespace {

const json::Json& nestedOrEmpty(const json::Json& json, std::string_view key) {
  // Static because a reference to it is returned and must stay valid after the call. A null counts
  // as missing, while a text, number or list under the key throws a ParseError.
  static const json::Json empty = json::Json::object();
  const json::Json* v = json::object(json, key);
  return v != nullptr ? *v : empty;
}

}  // namespace

BookmarkEntry BookmarkEntry::fromJson(const json::Json& json) {
  json::requireObject(json, "bookmark");
  const json::Json& lesson = nestedOrEmpty(json, "lesson");
  const json::Json& topic = nestedOrEmpty(lesson, "topic");
  const json::Json& unit = nestedOrEmpty(topic, "unit");
  const json::Json& level = nestedOrEmpty(unit, "program_level");
  nestedOrEmpty(level, "program");  // read but not kept: another kind fails
  // The values are matched to the fields by position, so this order must follow the declaration of
  // BookmarkEntry. A malformed created_at gives an empty date and does not fail the bookmark.
  return {json::textOr(json, "id"),     json::lenientDate(json, "created_at"),
          json::textOr(lesson, "id"),   json::textOr(lesson, "code"),
          json::textOr(lesson, "name"), json::textOr(topic, "id"),
          json::textOr(topic, "code"),  json::textOr(topic, "name"),
          json::textOr(unit, "id"),     json::textOr(unit, "code"),
          json::textOr(unit, "name"),   json::textOr(level, "id"),
          json::textOr(level, "code"),  json::textOr(level, "name")};
}

}  // namespace ovk
