/*
 * Goes through the box key by key and, for a record that still holds a password, hands a non-empty
 * one to the writer before storing a copy of the record without it. An empty password has nothing
 * to keep, so its record is rewritten with no write to the store. The second overload only
 * supplies a writer bound to the shared gate and awaits the first.
 */
#include "core/vorn/boxes/password_migration.h"

#include "core/models/password.h"
#include "core/platform/secure_storage/secure_storage_gate.h"

namespace ovk {

QCoro::Task<int> migrateStoredPasswords(vorn::Box<std::shared_ptr<Password>> box, SecretWriter writeSecret) {
  int rewritten = 0;
  for (const vorn::Key& key : box.keys()) {
    const std::shared_ptr<Password> record = box.get(key);
    if (!record || !record->password) continue;
    if (!record->password->isEmpty()) {
      std::optional<qint64> userId = record->id;
      // Records without an id of their own fall back on an integer box key: key 7 files the
      // password under user 7.
      if (!userId && key.isInt()) userId = key.asInt();
      if (!userId) continue;  // no key to keep it under: leave the record as it is
      const bool kept = co_await writeSecret(Password::secureStoreKey(*userId), *record->password);
      if (!kept) continue;
    }
    // The box hands out a shared pointer, so the password is cleared in a copy and other holders
    // of the record see no change.
    auto clean = std::make_shared<Password>(*record);
    clean->password.reset();
    co_await box.put(key, clean);
    ++rewritten;
  }
  if (rewritten > 0) co_await box.compact();
  co_return rewritten;
}

QCoro::Task<int> migrateStoredPasswords(vorn::Box<std::shared_ptr<Password>> box) {
  std::shared_ptr<SecureStorageGate> gate = SecureStorageGate::instance();
  const SecretWriter write = [gate](QString key, QString value) {
    return gate->write(std::move(key), std::move(value));
  };
  co_return co_await migrateStoredPasswords(std::move(box), write);
}

}  // namespace ovk
