#pragma once

#include "core/models/class_subject.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores ClassSubject records (type id 1).
class ClassSubjectAdapter final : public vorn::RecordAdapter<ClassSubject> {
 public:
  static constexpr int kTypeId = 1;
  ClassSubjectAdapter();
};

}  // namespace ovk
