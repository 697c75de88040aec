#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// One row of a learner profile's history with its place in the curriculum.
struct HistoryEntry {
  QString id;
  std::optional<json::DateTime> at;  // completed_at when it holds a value, else last_activity_at
  bool completed = false;
  std::optional<json::DateTime> lastActivityAt;
  std::optional<json::DateTime> startedAt;
  std::optional<qint64> timeSpentSeconds;
  std::optional<double> percent;
  QString lessonId, lessonCode, lessonName;
  QString topicId, topicCode, topicName;
  QString unitId, unitCode, unitName;
  QString levelId, levelCode, levelName;
  QString programName;

  // A nested object that is missing or null counts as empty; a nested value
  // of another kind, or a time or percent that is not a number, fails.
  static HistoryEntry fromJson(const json::Json& json);
};

}  // namespace ovk
