#pragma once

// A devserver with the demo accounts, the API pointed at it, and an
// in-memory secure store whose entries a test can look at.

#include "core/constants/api_constants.h"
#include "core/platform/secure_storage/memory_secret_backend.h"
#include "core/platform/secure_storage/secure_storage_gate.h"
#include "core/services/offline/offline_auth_cache.h"
#include "dev_server.h"
#include "support/answers.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ovk::test {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppEnv::clear();
    ASSERT_GT(server.start(), 0);
    ApiConstants::setBaseUrlForTests(QString::fromStdString(server.baseUrl()));
    store = std::make_shared<MemorySecretBackend>();
    AppEnv::install(std::make_shared<SecureStorageGate>(store));
    OfflineAuthCache::iterations = 1000;
  }
  void TearDown() override {
    // A sign-in's offline entry is hashed on a pool thread and stored through
    // the gate installed then: it must not land in the next test's store.
    EXPECT_TRUE(test::waitForWorkers());
    OfflineAuthCache::iterations = OfflineAuthCache::kIterations;
    AppEnv::clear();
    // Before the derived fixture's members go: a script may still read them.
    server.stop();
  }

  // Stores a text under a key, or takes the key out, through the gate as the
  // app does (the gate remembers what it wrote).
  void put(const char* key, const std::optional<QString>& text) {
    auto gate = SecureStorageGate::instance();
    const QString k = QString::fromLatin1(key);
    ASSERT_TRUE(test::await(text ? gate->write(k, *text) : gate->remove(k)).value_or(false));
  }
  // The store emptied and the gate made anew, as on a machine where nothing
  // was stored yet.
  void clearStore() {
    store->entries.clear();
    AppEnv::install(std::make_shared<SecureStorageGate>(store));
  }

  // The stored text of a secure-store entry (whole values only).
  std::optional<QString> stored(const char* key) const {
    const auto it = store->entries.constFind(QString::fromLatin1(key));
    return it == store->entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
  }
  bool hasOfflineEntries() const {
    for (auto it = store->entries.cbegin(); it != store->entries.cend(); ++it) {
      if (it.key().startsWith(QLatin1String("offline.auth."))) return true;
    }
    return false;
  }
  // Keys of a JSON object body, in order.
  static std::vector<std::string> keysOf(const std::string& body) {
    std::vector<std::string> keys;
    const auto parsed = nlohmann::ordered_json::parse(body);
    for (const auto& [k, v] : parsed.items()) keys.push_back(k);
    return keys;
  }
  // The requests sent, but the refreshes a 401 asks for (whether the session
  // still lives).
  std::vector<dev::RecordedRequest> requestsBesidesRefresh() const {
    std::vector<dev::RecordedRequest> out;
    for (auto& r : server.requests())
      if (r.path != "/api/refresh") out.push_back(r);
    return out;
  }
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }

  dev::DevServer server;
  std::shared_ptr<MemorySecretBackend> store;
};

}  // namespace ovk::test
