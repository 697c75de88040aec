/*
 * Keeps secrets in a map, with each operation first passing through begin(), which runs the delay
 * hook and then the fail hook. The map is touched only after begin() agrees, so a failed operation
 * changes nothing.
 */
#include "core/platform/secure_storage/memory_secret_backend.h"

#include <QCoro/QCoroTimer>

namespace ovk {

// An unset hook counts as no wait and no failure. The fail hook is asked after the wait, so it can
// decide on what happened meanwhile.
QCoro::Task<bool> MemorySecretBackend::begin(Op op, const QString& key) {
  if (delay) {
    const auto wait = delay(op, key);
    if (wait.count() > 0) co_await QCoro::sleepFor(wait);
  }
  co_return !(fail && fail(op, key));
}

QCoro::Task<SecretRead> MemorySecretBackend::read(QString key) {
  const bool ok = co_await begin(Op::Read, key);
  if (!ok) co_return SecretRead{SecretStatus::failed(QStringLiteral("injected failure")), {}};
  const auto it = entries.constFind(key);
  if (it == entries.constEnd()) co_return SecretRead{};
  co_return SecretRead{{}, *it};
}

QCoro::Task<SecretStatus> MemorySecretBackend::write(QString key, QString value) {
  const bool ok = co_await begin(Op::Write, key);
  if (!ok) co_return SecretStatus::failed(QStringLiteral("injected failure"));
  entries.insert(key, value);
  co_return SecretStatus{};
}

QCoro::Task<SecretStatus> MemorySecretBackend::remove(QString key) {
  const bool ok = co_await begin(Op::Remove, key);
  if (!ok) co_return SecretStatus::failed(QStringLiteral("injected failure"));
  entries.remove(key);
  co_return SecretStatus{};
}

}  // namespace ovk
