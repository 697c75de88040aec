#pragma once

#include "core/models/topic.h"

#include <vorn/record_adapter.h>

namespace ovk::persisted {

// Stores persisted Topic records (type id 3).
class TopicAdapter final : public vorn::RecordAdapter<Topic> {
 public:
  static constexpr int kTypeId = 3;
  TopicAdapter();
};

}  // namespace ovk::persisted
