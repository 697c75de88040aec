#pragma once

#include "core/models/class_model.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores ClassModel records (type id 0).
class ClassModelAdapter final : public vorn::RecordAdapter<ClassModel> {
 public:
  static constexpr int kTypeId = 0;
  ClassModelAdapter();
};

}  // namespace ovk
