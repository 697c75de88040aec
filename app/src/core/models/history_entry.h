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

  // The nested lesson, topic, unit, level and programme may each be absent or
  // null, which leaves their fields empty. A ParseError is thrown for one that
  // is there but is no object, and for a time spent or percent that is not a
  // number.
  static HistoryEntry fromJson(const json::Json& json);
};

}  // namespace ovk
