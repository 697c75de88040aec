#pragma once

#include "core/models/lesson_tracking.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores LessonTracking records (type id 14).
class LessonTrackingAdapter final : public vorn::RecordAdapter<LessonTracking> {
 public:
  static constexpr int kTypeId = 14;
  LessonTrackingAdapter();
};

}  // namespace ovk
