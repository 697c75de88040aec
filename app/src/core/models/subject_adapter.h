#pragma once

#include "core/models/subject.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores Subject records (type id 2).
class SubjectAdapter final : public vorn::RecordAdapter<Subject> {
 public:
  static constexpr int kTypeId = 2;
  SubjectAdapter();
};

}  // namespace ovk
