#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ovk {

// What one store operation gave: ok, or a failure with a text for the log
// (never the value).
struct SecretStatus {
  bool ok = true;
  QString error;
  static SecretStatus failed(QString why) { return {false, std::move(why)}; }
};

struct SecretRead {
  SecretStatus status;
  std::optional<QString> value;  // nothing when the key is absent
};

// A platform store of text secrets by key. Used only by SecureStorageGate,
// which runs one operation at a time.
class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  virtual QCoro::Task<SecretRead> read(QString key) = 0;
  virtual QCoro::Task<SecretStatus> write(QString key, QString value) = 0;
  // Removing an absent key is ok.
  virtual QCoro::Task<SecretStatus> remove(QString key) = 0;
};

}  // namespace ovk
