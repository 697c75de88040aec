#pragma once

#include "core/models/password.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores Password records (type id 13).
class PasswordAdapter final : public vorn::RecordAdapter<Password> {
 public:
  static constexpr int kTypeId = 13;
  PasswordAdapter();
};

}  // namespace ovk
