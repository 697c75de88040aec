#pragma once

#include "core/models/lessonable.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores Lessonable records (type id 8).
class LessonableAdapter final : public vorn::RecordAdapter<Lessonable> {
 public:
  static constexpr int kTypeId = 8;
  LessonableAdapter();
};

}  // namespace ovk
