#pragma once

#include "core/platform/secure_storage/memory_secret_backend.h"

#include <memory>

namespace ovk {

// The operating system's secure store through qtkeychain (service "OVK"),
// never with its plaintext fallback. Where no store can be reached (none on
// the machine, no bus, a stale bus address), says so once and keeps secrets
// in process memory for this run only.
class KeychainSecretBackend final : public SecretBackend {
 public:
  explicit KeychainSecretBackend(QString service = QStringLiteral("OVK"));
  Q_DISABLE_COPY_MOVE(KeychainSecretBackend)

  QCoro::Task<SecretRead> read(QString key) override;
  QCoro::Task<SecretStatus> write(QString key, QString value) override;
  QCoro::Task<SecretStatus> remove(QString key) override;

  bool usingMemoryFallback() const { return _fallback != nullptr; }

 private:
  // True when the failure means no store is reachable; switches to memory.
  bool noStore(int keychainError);

  QString _service;
  std::unique_ptr<MemorySecretBackend> _fallback;
};

}  // namespace ovk
