#pragma once

#include <QString>

#include <optional>

namespace ovk {

struct FileTypeHelper {
  // "video", "audio", "pdf" or "unknown", by exact (case-sensitive) MIME type.
  static QString getFileTypeFromMimeType(const std::optional<QString>& mimeType);
};

}  // namespace ovk
