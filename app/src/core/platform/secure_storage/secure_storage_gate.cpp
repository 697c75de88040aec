/*
 * Stores texts of any length in a backend by cutting long ones into numbered entries, and keeps a
 * list of the stored keys beside them. Each public operation takes a turn from the queue and holds
 * it until its coroutine ends, so the backend, the index and the remembered texts are not changed
 * by two operations at once. The private helpers take no turn: they count on the caller holding
 * one. A helper that awaited a public operation would wait for its own caller for ever.
 */
#include "core/platform/secure_storage/secure_storage_gate.h"

#include "core/platform/secure_storage/keychain_secret_backend.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

namespace ovk {
namespace {

const QString kIndexKey = QStringLiteral("ovk.secure_storage.keys");
// Marks a value stored in numbered parts: the marker, then the part count.
const QString kChunkMarker = QStringLiteral("\u0001ovk-parts:");

QString chunkKey(const QString& key, int i) { return key + QStringLiteral("#part") + QString::number(i); }

// The part count of a stored raw value, 0 when it is stored whole.
int chunkCount(const std::optional<QString>& raw) {
  // A count that does not parse gives 0 as well, so such a value is read as a whole text.
  if (!raw || !raw->startsWith(kChunkMarker)) return 0;
  return raw->mid(kChunkMarker.size()).toInt();
}

// Splits UTF-8 bytes into parts of at most `limit` bytes, never inside a character.
QList<QByteArray> splitUtf8(const QByteArray& bytes, int limit) {
  // With limit 4, "abcé" is 61 62 63 C3 A9: the cut at 4 would fall on A9, a continuation byte
  // (10xxxxxx), so it moves back to 3 and the parts are "abc" and "é". The limit must be at least
  // 4, the longest UTF-8 character, or a cut could move back to its start and the loop would stand
  // still.
  QList<QByteArray> parts;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = std::min(bytes.size(), start + limit);
    while (end < bytes.size() && end > start && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
      --end;
    parts.append(bytes.mid(start, end - start));
    start = end;
  }
  return parts;
}

// The parts a value is stored in: none when it is stored whole.
QList<QString> partsOf(const QString& value, int limit) {
  const QByteArray bytes = value.toUtf8();
  QList<QString> parts;
  // A short text that itself begins with the marker is split too, into one part; stored whole, it
  // would be read back as a part count.
  if (bytes.size() <= limit && !value.startsWith(kChunkMarker)) return parts;
  for (const QByteArray& part : splitUtf8(bytes, limit)) parts.append(QString::fromUtf8(part));
  return parts;
}

void logFailure(const char* op, const QString& key, const SecretStatus& status) {
  qWarning().noquote() << "secure storage:" << op << key << "failed:" << status.error;
}

}  // namespace

std::shared_ptr<SecureStorageGate> AppEnvFactory<SecureStorageGate>::make() {
  return std::make_shared<SecureStorageGate>(std::make_shared<KeychainSecretBackend>());
}

SecureStorageGate::SecureStorageGate(std::shared_ptr<SecretBackend> backend) : _backend(std::move(backend)) {}

QCoro::Task<std::optional<QString>> SecureStorageGate::read(QString key) {
  // Keeps the gate alive while the coroutine is suspended. It is declared before the turn and so
  // destroyed after it, as the turn's destructor still uses the queue.
  auto self = shared_from_this();
  // Known and nothing queued before it: the answer is at hand.
  if (!self->_queue.busy()) {
    if (const auto it = self->_known.constFind(key); it != self->_known.cend()) co_return *it;
  }
  auto turn = co_await self->_queue.next();
  // Looked up again, as an operation that was ahead in the queue may have read or written this key
  // during the wait.
  if (const auto it = self->_known.constFind(key); it != self->_known.cend()) co_return *it;
  const SecretRead r = co_await self->readJoined(key);
  // A failure is not remembered, so the next read asks the store again; only a key found absent is
  // kept as nothing.
  if (!r.status.ok) {
    logFailure("read", key, r.status);
    co_return std::nullopt;
  }
  self->_known.insert(key, r.value);
  co_return r.value;
}

QCoro::Task<bool> SecureStorageGate::write(QString key, QString value) {
  auto self = shared_from_this();
  auto turn = co_await self->_queue.next();
  SecretStatus status = co_await self->loadIndex();
  // The key joins the index before its value is written, so that a clearing
  // pass always finds what was stored.
  if (status.ok && !self->_index->contains(key)) {
    self->_index->append(key);
    status = co_await self->saveIndex();
  }
  if (status.ok) status = co_await self->writeSplit(key, value);
  if (status.ok) {
    self->_known.insert(key, value);
  } else {
    self->_known.remove(key);
    logFailure("write", key, status);
  }
  co_return status.ok;
}

QCoro::Task<bool> SecureStorageGate::remove(QString key) {
  auto self = shared_from_this();
  auto turn = co_await self->_queue.next();
  // The reverse order of write(): the value goes first and the index entry last, so a failure in
  // between leaves an indexed key without a value, which readAll() passes over.
  SecretStatus status = co_await self->removeWithChunks(key);
  if (status.ok) {
    self->_known.insert(key, std::nullopt);
  } else {
    self->_known.remove(key);
  }
  if (status.ok) status = co_await self->loadIndex();
  // The index is saved only when the key was really in it, so removing an unknown key costs no
  // index write.
  if (status.ok && self->_index->removeAll(key) > 0) status = co_await self->saveIndex();
  if (!status.ok) logFailure("delete", key, status);
  co_return status.ok;
}

QCoro::Task<QList<QPair<QString, QString>>> SecureStorageGate::readAll() {
  auto self = shared_from_this();
  auto turn = co_await self->_queue.next();
  QList<QPair<QString, QString>> out;
  const SecretStatus loaded = co_await self->loadIndex();
  if (!loaded.ok) {
    logFailure("read all", kIndexKey, loaded);
    co_return out;
  }
  const QStringList keys = *self->_index;
  for (const QString& key : keys) {
    const SecretRead r = co_await self->readJoined(key);
    if (!r.status.ok) {
      logFailure("read all", key, r.status);
      co_return {};
    }
    // An indexed key may have no value, for example when its first write failed after the index
    // was saved.
    if (r.value) out.append({key, *r.value});
  }
  co_return out;
}

QCoro::Task<SecretRead> SecureStorageGate::readJoined(QString key) {
  // The entry under the key itself is either the whole text or the marker with a count. With a
  // count of 2 the text is in the entries ending "#part1" and "#part2"; numbering starts at 1.
  SecretRead head = co_await _backend->read(key);
  const int parts = chunkCount(head.value);
  if (!head.status.ok || parts == 0) co_return head;
  QByteArray joined;
  for (int i = 1; i <= parts; ++i) {
    const SecretRead part = co_await _backend->read(chunkKey(key, i));
    if (!part.status.ok) co_return part;
    if (!part.value)
      co_return SecretRead{SecretStatus::failed(QStringLiteral("a stored part is missing")), {}};
    joined += part.value->toUtf8();
  }
  co_return SecretRead{{}, QString::fromUtf8(joined)};
}

QCoro::Task<SecretStatus> SecureStorageGate::writeSplit(QString key, QString value) {
  // Read before anything is overwritten, since only this entry tells how many old parts there are
  // to clear away.
  const SecretRead old = co_await _backend->read(key);
  if (!old.status.ok) co_return old.status;
  const int oldParts = chunkCount(old.value);
  // A long value (the account's cards run to megabytes) is cut up on a
  // worker thread: the interface thread must not wait for it.
  QList<QString> parts;
  // size() counts UTF-16 units, not bytes, but needs no conversion. 2,048 units make at most 6,144
  // bytes, so partsOf() may still split here, with little work.
  if (value.size() <= kChunkBytes) {
    parts = partsOf(value, kChunkBytes);
  } else {
    // Named: g++ 12 frees an awaited temporary of a coroutine too early.
    QFuture<QList<QString>> cutting = QtConcurrent::run([value] { return partsOf(value, kChunkBytes); });
    parts = co_await cutting;
  }
  const int newParts = static_cast<int>(parts.size());
  if (newParts == 0) {
    const SecretStatus s = co_await _backend->write(key, value);
    if (!s.ok) co_return s;
  } else {
    for (int i = 0; i < newParts; ++i) {
      const SecretStatus s = co_await _backend->write(chunkKey(key, i + 1), parts[i]);
      if (!s.ok) co_return s;
    }
    // Written after its parts, so the new count names only parts that are already stored.
    const SecretStatus s = co_await _backend->write(key, kChunkMarker + QString::number(newParts));
    if (!s.ok) co_return s;
  }
  // Going from 3 parts to 2 removes part 3; going from 3 parts to a whole text removes parts 1 to
  // 3.
  for (int i = newParts + 1; i <= oldParts; ++i) {
    const SecretStatus s = co_await _backend->remove(chunkKey(key, i));
    if (!s.ok) co_return s;
  }
  co_return SecretStatus{};
}

QCoro::Task<SecretStatus> SecureStorageGate::removeWithChunks(QString key) {
  const SecretRead old = co_await _backend->read(key);
  if (!old.status.ok) co_return old.status;
  // The entry with the count goes before its parts, so a failure on the way leaves no count that
  // names missing parts.
  const SecretStatus s = co_await _backend->remove(key);
  if (!s.ok) co_return s;
  for (int i = 1, n = chunkCount(old.value); i <= n; ++i) {
    const SecretStatus part = co_await _backend->remove(chunkKey(key, i));
    if (!part.ok) co_return part;
  }
  co_return SecretStatus{};
}

QCoro::Task<SecretStatus> SecureStorageGate::loadIndex() {
  // Read from the store once and then kept. After a failure _index stays unset and the next call
  // tries again, so callers must check the status before using it.
  if (_index) co_return SecretStatus{};
  const SecretRead r = co_await readJoined(kIndexKey);
  if (!r.status.ok) co_return r.status;
  QStringList keys;
  if (r.value) {
    for (const auto& v : QJsonDocument::fromJson(r.value->toUtf8()).array()) {
      if (v.isString()) keys.append(v.toString());
    }
  }
  _index = keys;
  co_return SecretStatus{};
}

QCoro::Task<SecretStatus> SecureStorageGate::saveIndex() {
  // Needs a loaded index. The list goes through writeSplit() like any value, as many keys can
  // outgrow one entry.
  const QByteArray text = QJsonDocument(QJsonArray::fromStringList(*_index)).toJson(QJsonDocument::Compact);
  co_return co_await writeSplit(kIndexKey, QString::fromUtf8(text));
}

}  // namespace ovk
