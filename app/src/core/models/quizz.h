#pragma once

#include "core/json/json.h"
#include "core/models/file_model.h"

#include <vorn/value.h>

#include <memory>
#include <optional>

namespace ovk {

// A quiz, which is a file.
struct Quizz : vorn::Record {
  std::optional<qint64> id;
  std::shared_ptr<FileModel> file;

  static std::shared_ptr<Quizz> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
