/*
 * Flattens the last activity into ids, names and codes. Topic, unit and level sit side by side
 * under "breadcrumb", not inside each other, so a missing topic leaves the unit and level
 * readable.
 */
#include "core/models/last_activity.h"

#include "core/models/nested_object.h"

namespace ovk {

LastActivity LastActivity::fromJson(const json::Json& json) {
  json::requireObject(json, "last activity");
  const json::Json& lesson = json::objectOrEmpty(json, "lesson");
  const json::Json& breadcrumb = json::objectOrEmpty(json, "breadcrumb");
  const json::Json& topic = json::objectOrEmpty(breadcrumb, "topic");
  const json::Json& unit = json::objectOrEmpty(breadcrumb, "unit");
  const json::Json& level = json::objectOrEmpty(breadcrumb, "level");
  // Filled by position in the header's field order, where the name comes before the code; the
  // topic has no code.
  return {json::textOr(lesson, "id"),  json::textOr(lesson, "name"), json::textOr(topic, "id"),
          json::textOr(topic, "name"), json::textOr(unit, "id"),     json::textOr(unit, "name"),
          json::textOr(unit, "code"),  json::textOr(level, "id"),    json::textOr(level, "name"),
          json::textOr(level, "code")};
}

}  // namespace ovk
