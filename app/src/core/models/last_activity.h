#pragma once

#include "core/json/json.h"

#include <QString>

namespace ovk {

// The last lesson a learner profile worked on, with its topic, unit and level.
struct LastActivity {
  QString lessonId, lessonName;
  QString topicId, topicName;
  QString unitId, unitName, unitCode;
  QString levelId, levelName, levelCode;

  // Reads the "last_activity" object; nested objects as in HistoryEntry.
  static LastActivity fromJson(const json::Json& json);
};

}  // namespace ovk
