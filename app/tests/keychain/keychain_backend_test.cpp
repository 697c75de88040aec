/*
 * Writes two values through a SecureStorageGate into the session's real Secret Service keyring,
 * reads them back through a second gate and backend, then removes them. Both backends share one
 * service name and no other state, so the second read shows what the store itself kept. The test
 * skips when no Secret Service is running or activatable on the bus.
 */
#include "core/platform/secure_storage/keychain_secret_backend.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "support/test_env.h"

#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// Whether a Secret Service answers on the session bus.
bool secretServiceOnBus() {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
  QProcess p;
  p.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                        QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                        QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                        QStringLiteral("string:org.freedesktop.secrets")});
  // False also when dbus-send cannot be started, so a machine without that tool skips the test
  // instead of failing it.
  if (!p.waitForFinished(5000)) return false;
  if (p.readAllStandardOutput().contains("true")) return true;
  // The keyring daemon may be activatable rather than running.
  QProcess list;
  list.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                           QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                           QStringLiteral("org.freedesktop.DBus.ListActivatableNames")});
  return list.waitForFinished(5000) && list.readAllStandardOutput().contains("org.freedesktop.secrets");
}

TEST(KeychainBackend, StoresSplitsAndRemovesInTheRealKeyring) {
  if (!secretServiceOnBus()) GTEST_SKIP() << "no Secret Service on the session bus";
  // A fresh UUID for each run keeps these entries apart from a user's own and from those of an
  // earlier run.
  const QString service = QStringLiteral("OVK-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  auto backend = std::make_shared<KeychainSecretBackend>(service);
  auto gate = std::make_shared<SecureStorageGate>(backend);
  // 3,011 characters, but 6,011 bytes in UTF-8, since each é takes two: long enough to be stored
  // in parts, and a cut inside a character would show in the comparison.
  const QString big = QStringLiteral("{\"user\":\"") + QString(3000, QChar(0xe9)) + QStringLiteral("\"}");

  ASSERT_TRUE(test::await(gate->write(QStringLiteral("auth_user"), big)).value());
  ASSERT_TRUE(test::await(gate->write(QStringLiteral("access_token"), QStringLiteral("{\"a\":1}"))).value());
  EXPECT_FALSE(backend->usingMemoryFallback()) << "the real keyring must be used";

  // A new gate over the same store, as at the next start.
  auto again = std::make_shared<SecureStorageGate>(std::make_shared<KeychainSecretBackend>(service));
  EXPECT_EQ(test::await(again->read(QStringLiteral("auth_user"))).value(), big);
  // Two, for the two keys written: ovk.secure_storage.keys, removed below, must not be counted.
  EXPECT_EQ(test::await(again->readAll()).value().size(), 2);

  for (const auto* key : {"auth_user", "access_token", "ovk.secure_storage.keys"}) {
    ASSERT_TRUE(test::await(again->remove(QString::fromLatin1(key))).value());
  }
  // Asks the backend directly for a part's own key, past the gate. An ok status without a value
  // means the entry is gone, not that the read failed.
  const auto leftover = test::await(backend->read(QStringLiteral("auth_user#part1"))).value();
  EXPECT_TRUE(leftover.status.ok);
  EXPECT_FALSE(leftover.value.has_value());
  EXPECT_EQ(test::await(again->read(QStringLiteral("auth_user"))).value(), std::nullopt);
}

}  // namespace
}  // namespace ovk
