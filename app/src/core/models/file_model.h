#pragma once

#include "core/json/json.h"
#include "core/models/file_type.h"

#include <vorn/value.h>

#include <QString>

#include <memory>
#include <optional>

namespace ovk {

// One downloadable file of the content tree. `localPath` and `expiresAt` are
// set after a download; they live only in memory and in the box.
struct FileModel : vorn::Record {
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<qint64> size;  // bytes; a downloaded copy must reach it
  std::optional<QString> mimeType;
  std::optional<QString> path;  // where the file is downloaded from
  std::optional<QString> type;
  std::optional<QString> localPath;
  std::optional<QString> reservedText;  // carried in the stored layout unchanged
  std::optional<json::DateTime> expiresAt;
  std::optional<QString> slug;  // names the downloaded copy
  std::shared_ptr<FileType> fileType;

  static std::shared_ptr<FileModel> fromJson(const json::Json& json);
  json::Json toJson() const;
};

}  // namespace ovk
