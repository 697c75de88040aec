#pragma once

#include "platform/secure_storage/memory_secret_backend.h"

#include <memory>

namespace ovk {

// The operating system's secure store through qtkeychain (service "OVK"),
// never with its plaintext fallback. Where the machine has no store at all,
// says so once and keeps secrets in process memory for this run only.
class KeychainSecretBackend : public SecretBackend {
 public:
  explicit KeychainSecretBackend(QString service = QStringLiteral("OVK"));

  QCoro::Task<SecretRead> read(QString key) override;
  QCoro::Task<SecretStatus> write(QString key, QString value) override;
  QCoro::Task<SecretStatus> remove(QString key) override;

  bool usingMemoryFallback() const { return _fallback != nullptr; }

 private:
  // True when the failure means no store exists; switches to memory.
  bool noStore(int keychainError, const QString& text);

  QString _service;
  std::unique_ptr<MemorySecretBackend> _fallback;
};

}  // namespace ovk
