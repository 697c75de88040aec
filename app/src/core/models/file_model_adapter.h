#pragma once

#include "core/models/file_model.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores FileModel records (type id 4).
class FileModelAdapter final : public vorn::RecordAdapter<FileModel> {
 public:
  static constexpr int kTypeId = 4;
  FileModelAdapter();
};

}  // namespace ovk
