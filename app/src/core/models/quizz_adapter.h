#pragma once

#include "core/models/quizz.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores Quizz records (type id 7).
class QuizzAdapter final : public vorn::RecordAdapter<Quizz> {
 public:
  static constexpr int kTypeId = 7;
  QuizzAdapter();
};

}  // namespace ovk
