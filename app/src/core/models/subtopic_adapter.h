#pragma once

#include "core/models/subtopic.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores Subtopic records (type id 5).
class SubtopicAdapter final : public vorn::RecordAdapter<Subtopic> {
 public:
  static constexpr int kTypeId = 5;
  SubtopicAdapter();
};

}  // namespace ovk
