/*
 * Answers folder and volume questions from Qt's standard paths and storage information. Both
 * volume queries first climb to an existing ancestor, so they also work for a path that has not
 * been created yet.
 */
#include "core/platform/files/known_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace ovk {
namespace {

QString nearestExisting(const QString& path) {
  QFileInfo info(path);
  // Stops at the root at the latest, since its parent path is itself. For /data/new/sub with only
  // /data present, the result is /data.
  while (!info.exists() && !info.absolutePath().isEmpty() && info.absolutePath() != info.absoluteFilePath()) {
    info = QFileInfo(info.absolutePath());
  }
  return info.absoluteFilePath();
}

}  // namespace

QString KnownFolders::support() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString KnownFolders::documents() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString KnownFolders::downloads() {
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

std::optional<qint64> KnownFolders::freeSpace(const QString& path) {
  QStorageInfo storage(nearestExisting(path));
  if (!storage.isValid() || !storage.isReady()) return std::nullopt;
  return storage.bytesAvailable();
}

QString KnownFolders::volumeOf(const QString& path) { return QStorageInfo(nearestExisting(path)).rootPath(); }

}  // namespace ovk
