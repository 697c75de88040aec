#pragma once

#include <vorn/box.h>

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace ovk {

struct Password;

// Stores one secret; true when it was kept.
using SecretWriter = std::function<QCoro::Task<bool>(QString key, QString value)>;

// Records written by earlier versions kept the administrator's password in
// the box file. Moves each such password to the secure store (under
// Password::secureStoreKey), rewrites the record without it and compacts the
// box so the old frames leave the file. A password whose secure write fails
// stays where it was, so nothing is lost, and is tried again next time.
// Gives the number of records rewritten.
QCoro::Task<int> migrateStoredPasswords(vorn::Box<std::shared_ptr<Password>> box, SecretWriter writeSecret);

// The same through the process-wide secure-storage gate.
QCoro::Task<int> migrateStoredPasswords(vorn::Box<std::shared_ptr<Password>> box);

}  // namespace ovk
