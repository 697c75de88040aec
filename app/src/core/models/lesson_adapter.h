#pragma once

#include "core/models/lesson.h"

#include <vorn/record_adapter.h>

namespace ovk::persisted {

// Stores persisted Lesson records (type id 6).
class LessonAdapter final : public vorn::RecordAdapter<Lesson> {
 public:
  static constexpr int kTypeId = 6;
  LessonAdapter();
};

}  // namespace ovk::persisted
