#include "core/platform/files/disk_space.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace ovk {

QCoro::Task<std::optional<DiskSpace::Volume>> DiskSpace::volumeOf(QString path) {
  // A folder that does not exist yet lives on the volume of its nearest parent.
  QFileInfo info(path);
  while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
    info = QFileInfo(info.absolutePath());
  const QStorageInfo storage(info.absoluteFilePath());
  if (!storage.isValid() || !storage.isReady()) co_return std::nullopt;
  Volume volume;
  volume.freeBytes = storage.bytesAvailable();
  volume.device = QString::fromLocal8Bit(storage.device());
  if (volume.freeBytes < 0) co_return std::nullopt;
  co_return volume;
}

}  // namespace ovk
