#pragma once

#include <QString>

#include <optional>

namespace ovk {

// The platform's known folders and volume facts.
struct KnownFolders {
  // The per-application support folder (may not exist yet).
  static QString support();
  static QString documents();
  static QString downloads();
  // Bytes free for the user on the volume holding `path` (or its nearest
  // existing parent); nothing when the volume cannot be read.
  static std::optional<qint64> freeSpace(const QString& path);
  // The volume's name as users know it (its root path, e.g. "/" or "C:/").
  static QString volumeOf(const QString& path);
};

}  // namespace ovk
