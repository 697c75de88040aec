#pragma once

// A device with no room left under one download: the temporary the next
// transfer to `target` writes is a link to the system's always-full device
// (/dev/full), so every write fails as it does on a full disk (ENOSPC) while
// the rest of the folder stays an ordinary one. The failed transfer removes
// the link with its temporary, which frees the "space" again.

#include "core/platform/downloads/file_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ovk::test {

inline bool fullDeviceUnder(const QString& target) {
  const QString temp = downloads::FileTransfer::resumablePathFor(target);
  return QFileInfo::exists(QStringLiteral("/dev/full")) && QDir().mkpath(QFileInfo(temp).absolutePath()) &&
         QFile::link(QStringLiteral("/dev/full"), temp);
}

}  // namespace ovk::test
