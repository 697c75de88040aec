#include "core/platform/secure_storage/keychain_secret_backend.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// A session bus address left behind by a closed desktop session: the socket
// is gone, so no Secret Service can be reached and the secrets stay in memory.
TEST(KeychainNoStore, StaleBusAddressFallsBackToMemory) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray address = "unix:path=" + QFile::encodeName(folder.filePath(QStringLiteral("bus")));
  const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);

  KeychainSecretBackend backend(QStringLiteral("OVK-test-stale-bus"));
  EXPECT_TRUE(
      test::await(backend.write(QStringLiteral("access_token"), QStringLiteral("{\"a\":1}"))).value().ok);
  EXPECT_TRUE(backend.usingMemoryFallback());
  EXPECT_EQ(test::await(backend.read(QStringLiteral("access_token"))).value().value,
            QStringLiteral("{\"a\":1}"));
  EXPECT_TRUE(test::await(backend.remove(QStringLiteral("access_token"))).value().ok);
  const auto gone = test::await(backend.read(QStringLiteral("access_token"))).value();
  EXPECT_TRUE(gone.status.ok);
  EXPECT_EQ(gone.value, std::nullopt);

  if (saved.isNull()) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
  }
}

}  // namespace
}  // namespace ovk
