#pragma once

#include "core/models/lesson_progress_tracker.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores LessonProgressTracker records (type id 10).
class LessonProgressTrackerAdapter final : public vorn::RecordAdapter<LessonProgressTracker> {
 public:
  static constexpr int kTypeId = 10;
  LessonProgressTrackerAdapter();
};

}  // namespace ovk
