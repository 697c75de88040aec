#pragma once

#include "core/json/json.h"

#include <vorn/vorn_object.h>

#include <optional>

namespace ovk {

// A user's progress mark of one lesson; key "<userId>-<lessonId>".
struct LessonProgressTracker : vorn::VornObject {
  std::optional<qint64> id;  // the persisted lesson
  std::optional<bool> video;
  std::optional<bool> audio;
  std::optional<bool> readNotes;
  std::optional<qint64> userId;
  std::optional<double> percentage;  // 0 to 100

  json::Json toJson() const;
};

}  // namespace ovk
