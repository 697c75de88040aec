#pragma once

#include "core/models/file_type.h"

#include <vorn/record_adapter.h>

namespace ovk {

// Stores FileType records (type id 12).
class FileTypeAdapter final : public vorn::RecordAdapter<FileType> {
 public:
  static constexpr int kTypeId = 12;
  FileTypeAdapter();
};

}  // namespace ovk
