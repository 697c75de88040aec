#pragma once

#include "core/platform/secure_storage/secret_backend.h"

#include <QMap>

#include <chrono>
#include <functional>

namespace ovk {

// Secrets in process memory: the test backend, and the stand-in for one run
// where the machine has no secure store.
class MemorySecretBackend : public SecretBackend {
 public:
  enum class Op { Read, Write, Remove };

  QCoro::Task<SecretRead> read(QString key) override;
  QCoro::Task<SecretStatus> write(QString key, QString value) override;
  QCoro::Task<SecretStatus> remove(QString key) override;

  // Test hooks: a wait before each operation completes, and an injected
  // failure (true = this operation fails).
  std::function<std::chrono::milliseconds(Op, const QString& key)> delay;
  std::function<bool(Op, const QString& key)> fail;

  QMap<QString, QString> entries;

 private:
  QCoro::Task<bool> begin(Op op, const QString& key);
};

}  // namespace ovk
