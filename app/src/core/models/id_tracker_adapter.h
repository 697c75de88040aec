#pragma once

#include "core/models/id_tracker.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores IdTracker records (type id 9).
class IdTrackerAdapter final : public vorn::RecordAdapter<IdTracker> {
 public:
  static constexpr int kTypeId = 9;
  IdTrackerAdapter();
};

}  // namespace ovk
