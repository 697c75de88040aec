/*
 * Flattens one history row from nested JSON. The curriculum objects are first looked up as a chain
 * from lesson to program, then the row's own values are read, and last the names and codes of each
 * level of the chain.
 */
#include "core/models/history_entry.h"

#include "core/models/nested_object.h"

namespace ovk {

HistoryEntry HistoryEntry::fromJson(const json::Json& json) {
  json::requireObject(json, "history entry");
  const json::Json& lesson = json::objectOrEmpty(json, "lesson");
  const json::Json& topic = json::objectOrEmpty(lesson, "topic");
  const json::Json& unit = json::objectOrEmpty(topic, "unit");
  const json::Json& level = json::objectOrEmpty(unit, "program_level");
  const json::Json& program = json::objectOrEmpty(level, "program");

  HistoryEntry e;
  e.id = json::textOr(json, "id");
  e.lastActivityAt = json::lenientDate(json, "last_activity_at");
  // The last activity must be read before this, as it is the fallback. The choice hangs on
  // completed_at holding a value, not on its date being readable: once it is there,
  // last_activity_at is not tried.
  e.at = json::find(json, "completed_at") != nullptr ? json::lenientDate(json, "completed_at")
                                                     : e.lastActivityAt;
  const json::Json* completed = json::find(json, "completed");
  // Either sign is enough: completed false with source "completed" still gives true. A completed
  // that is no boolean, such as 1, does not count by itself.
  e.completed = (completed != nullptr && completed->is_boolean() && completed->get<bool>()) ||
                json::textOr(json, "source") == QStringLiteral("completed");
  e.startedAt = json::lenientDate(json, "started_at");
  e.timeSpentSeconds = json::truncated(json, "time_spent_seconds");
  e.percent = json::real(json, "percent");
  e.lessonId = json::textOr(lesson, "id");
  e.lessonCode = json::textOr(lesson, "code");
  e.lessonName = json::textOr(lesson, "name");
  e.topicId = json::textOr(topic, "id");
  e.topicCode = json::textOr(topic, "code");
  e.topicName = json::textOr(topic, "name");
  e.unitId = json::textOr(unit, "id");
  e.unitCode = json::textOr(unit, "code");
  e.unitName = json::textOr(unit, "name");
  e.levelId = json::textOr(level, "id");
  e.levelCode = json::textOr(level, "code");
  e.levelName = json::textOr(level, "name");
  e.programName = json::textOr(program, "name");
  return e;
}

}  // namespace ovk
