#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ovk {

// The free space of the volume that holds a path. Asynchronous so a test
// can hold the answer back; the default reads the platform's volume facts.
class DiskSpace {
 public:
  struct Volume {
    qint64 freeBytes = 0;
    QString device;  // the volume's device name (a drive name on Windows)
  };

  virtual ~DiskSpace() = default;
  // Nothing when the volume cannot be read.
  virtual QCoro::Task<std::optional<Volume>> volumeOf(QString path);
};

}  // namespace ovk
