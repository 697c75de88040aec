#pragma once

#include "core/models/topic_progress_tracker.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores TopicProgressTracker records (type id 11).
class TopicProgressTrackerAdapter final : public vorn::RecordAdapter<TopicProgressTracker> {
 public:
  static constexpr int kTypeId = 11;
  TopicProgressTrackerAdapter();
};

}  // namespace ovk
