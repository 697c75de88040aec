/*
 * Flattens a bookmark's nested JSON into one flat row. Lesson, topic, unit and level form a chain,
 * each looked up inside the one before, so a missing topic leaves the unit and level fields empty
 * too.
 */
#include "core/models/bookmark_entry.h"

#include "core/models/nested_object.h"

namespace ovk {

BookmarkEntry BookmarkEntry::fromJson(const json::Json& json) {
  json::requireObject(json, "bookmark");
  const json::Json& lesson = json::objectOrEmpty(json, "lesson");
  const json::Json& topic = json::objectOrEmpty(lesson, "topic");
  const json::Json& unit = json::objectOrEmpty(topic, "unit");
  const json::Json& level = json::objectOrEmpty(unit, "program_level");
  json::objectOrEmpty(level, "program");  // read but not kept: another kind fails
  // The struct is filled by position, so this order must follow the field order in the header. All
  // but the date are QString, so two swapped values would still compile.
  return {json::textOr(json, "id"),     json::lenientDate(json, "created_at"),
          json::textOr(lesson, "id"),   json::textOr(lesson, "code"),
          json::textOr(lesson, "name"), json::textOr(topic, "id"),
          json::textOr(topic, "code"),  json::textOr(topic, "name"),
          json::textOr(unit, "id"),     json::textOr(unit, "code"),
          json::textOr(unit, "name"),   json::textOr(level, "id"),
          json::textOr(level, "code"),  json::textOr(level, "name")};
}

}  // namespace ovk
