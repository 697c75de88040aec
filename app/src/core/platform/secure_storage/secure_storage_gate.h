#pragma once

#include "core/platform/scope/app_env.h"
#include "core/platform/secure_storage/secret_backend.h"
#include "core/platform/secure_storage/serial_queue.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>
#include <optional>

namespace ovk {

// The only way into the secure store. Every operation runs strictly after the
// one asked for before it, across the whole process. Reads give nothing on
// failure; writes and removals report whether they took effect, so a caller
// (a sign-in) never takes a lost write for a kept session. Values longer
// than 2,048 UTF-8 bytes are split across numbered entries; a key index kept
// in the same store serves readAll. Never logs a value.
//
// The gate remembers each key's text as it last read, wrote or removed it,
// so a repeated read (the sign-in token, asked for by every request) costs
// no store request. It is the store's only user: what goes through it keeps
// the memory right, and a failed operation forgets the key, since the store
// may then hold either text.
class SecureStorageGate : public std::enable_shared_from_this<SecureStorageGate> {
 public:
  static constexpr int kChunkBytes = 2048;

  explicit SecureStorageGate(std::shared_ptr<SecretBackend> backend);

  // The process-wide gate (AppEnv).
  static std::shared_ptr<SecureStorageGate> instance() { return AppEnv::shared<SecureStorageGate>(); }

  QCoro::Task<std::optional<QString>> read(QString key);
  QCoro::Task<bool> write(QString key, QString value);
  QCoro::Task<bool> remove(QString key);
  // Every stored key with its text, in the order the keys were first written;
  // empty on any failure.
  QCoro::Task<QList<QPair<QString, QString>>> readAll();

 private:
  QCoro::Task<SecretRead> readJoined(QString key);
  QCoro::Task<SecretStatus> writeSplit(QString key, QString value);
  QCoro::Task<SecretStatus> removeWithChunks(QString key);
  QCoro::Task<SecretStatus> loadIndex();
  QCoro::Task<SecretStatus> saveIndex();

  std::shared_ptr<SecretBackend> _backend;
  SerialQueue _queue;
  std::optional<QStringList> _index;
  QHash<QString, std::optional<QString>> _known;  // nothing: the key is absent
};

template <>
struct AppEnvFactory<SecureStorageGate> {
  static std::shared_ptr<SecureStorageGate> make();
};

}  // namespace ovk
