#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ovk {

// Answers how much room is left on the volume a given path lives on, and
// that volume's device name. Asynchronous so a test can hold the answer back;
// the default reads the platform's volume facts.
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
