/*
 * Puts a SecureStorageGate in front of an in-memory store and checks the order of operations,
 * failures, splitting of long values and remembered reads. The gate runs one store operation at a
 * time in call order, so a read asked for after a write sees that write even if nobody waited for
 * it. The store's delay and fail hooks let a test slow down, count or refuse single operations. A
 * second gate on the same store stands for the next run of the app, as it has nothing remembered.
 */
#include "core/platform/secure_storage/secure_storage_gate.h"

#include "core/platform/secure_storage/memory_secret_backend.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <random>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using Op = MemorySecretBackend::Op;

class SecureStorageGateTest : public ::testing::Test {
 protected:
  SecureStorageGateTest()
      : backend(std::make_shared<MemorySecretBackend>()),
        gate(std::make_shared<SecureStorageGate>(backend)) {}

  // Both helpers wait for the result, so tests about queueing call the gate directly and keep the
  // futures.
  std::optional<QString> read(const QString& key) { return test::await(gate->read(key)).value(); }
  bool write(const QString& key, const QString& value) {
    return test::await(gate->write(key, value)).value();
  }

  std::shared_ptr<MemorySecretBackend> backend;
  std::shared_ptr<SecureStorageGate> gate;
};

TEST_F(SecureStorageGateTest, RunsOperationsInCallOrderUnderRandomDelays) {
  // The fixed seed gives the same delays, 0 to 5 ms, in each run.
  std::mt19937 random(7);
  int inFlight = 0;
  int maxInFlight = 0;
  // The delay hook counts an operation in and the fail hook counts it out again without failing
  // it. If the gate started a second one in between, the maximum would reach 2.
  backend->delay = [&](Op, const QString&) {
    maxInFlight = std::max(maxInFlight, ++inFlight);
    return std::chrono::milliseconds(random() % 6);
  };
  backend->fail = [&](Op, const QString&) {
    --inFlight;
    return false;
  };
  const QString big(3000, QChar(0xe9));  // 6,000 UTF-8 bytes

  // All asked for without waiting in between.
  auto w1 = gate->write(QStringLiteral("a"), QStringLiteral("first"));
  auto w2 = gate->write(QStringLiteral("a"), QStringLiteral("second"));
  auto r1 = gate->read(QStringLiteral("a"));
  auto w3 = gate->write(QStringLiteral("b"), big);
  auto d1 = gate->remove(QStringLiteral("a"));
  auto r2 = gate->read(QStringLiteral("a"));
  auto r3 = gate->read(QStringLiteral("b"));
  auto all = gate->readAll();

  EXPECT_TRUE(test::await(std::move(w1)).value());
  EXPECT_TRUE(test::await(std::move(w2)).value());
  // This read was queued behind both writes to a, so it sees the second and not the first.
  EXPECT_EQ(test::await(std::move(r1)).value(), QStringLiteral("second"));
  EXPECT_TRUE(test::await(std::move(w3)).value());
  EXPECT_TRUE(test::await(std::move(d1)).value());
  EXPECT_EQ(test::await(std::move(r2)).value(), std::nullopt);
  EXPECT_EQ(test::await(std::move(r3)).value(), big);
  const auto entries = test::await(std::move(all)).value();
  // Key a was removed before readAll had its turn, and b comes back as one whole entry under its
  // own key.
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].first, QStringLiteral("b"));
  EXPECT_EQ(entries[0].second, big);
  EXPECT_EQ(maxInFlight, 1) << "store operations overlapped";
}

TEST_F(SecureStorageGateTest, FailuresReachTheCallerAndTheQueueGoesOn) {
  ASSERT_TRUE(write(QStringLiteral("k"), QStringLiteral("old")));
  // Only writes to k fail, so the read queued behind the failing write still runs and finds the
  // old value.
  backend->fail = [](Op op, const QString& key) { return op == Op::Write && key == QStringLiteral("k"); };
  auto failing = gate->write(QStringLiteral("k"), QStringLiteral("new"));
  auto after = gate->read(QStringLiteral("k"));
  EXPECT_FALSE(test::await(std::move(failing)).value());
  EXPECT_EQ(test::await(std::move(after)).value(), QStringLiteral("old"));

  // A value this gate has not read yet (stored by an earlier run) is asked of the store.
  backend->entries.insert(QStringLiteral("earlier"), QStringLiteral("kept"));
  // A failed read looks like a missing value to the caller, and a failed readAll like an empty
  // store.
  backend->fail = [](Op op, const QString&) { return op == Op::Read; };
  EXPECT_EQ(read(QStringLiteral("earlier")), std::nullopt);
  EXPECT_TRUE(test::await(gate->readAll()).value().isEmpty());
  backend->fail = [](Op op, const QString&) { return op == Op::Remove; };
  EXPECT_FALSE(test::await(gate->remove(QStringLiteral("k"))).value());

  backend->fail = nullptr;
  EXPECT_EQ(read(QStringLiteral("k")), QStringLiteral("old"));
  // The failed read before was not remembered as absent: once the store answers again, the value
  // is found.
  EXPECT_EQ(read(QStringLiteral("earlier")), QStringLiteral("kept"));
  EXPECT_EQ(read(QStringLiteral("missing")), std::nullopt);
}

TEST_F(SecureStorageGateTest, SplitsLongValuesAndLeavesNoPartsBehind) {
  struct Case {
    const char* name;
    QString value;
  };
  // The limit counts UTF-8 bytes. The leading a takes one byte and each following character three,
  // 7,501 in all, so the characters do not start at multiples of three and a cut by bytes can fall
  // inside one. A value that looks like the gate's own marker must come back as plain text.
  const Case cases[] = {
      {"exactly the limit", QString(SecureStorageGate::kChunkBytes, QLatin1Char('x'))},
      {"one byte over", QString(SecureStorageGate::kChunkBytes + 1, QLatin1Char('x'))},
      {"multi-byte characters across a part boundary", QStringLiteral("a") + QString(2500, QChar(0x20ac))},
      {"looks like the part marker", QStringLiteral("\u0001ovk-parts:3")},
      {"short again", QStringLiteral("short")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes to the same key, so parts of a longer value before it have to go when a
    // shorter one follows.
    ASSERT_TRUE(write(QStringLiteral("user"), c.value));
    // Read back by the next run, from the parts (this gate remembers the value).
    auto later = std::make_shared<SecureStorageGate>(backend);
    EXPECT_EQ(test::await(later->read(QStringLiteral("user"))).value(), c.value);
    // This covers every stored entry, the index included.
    for (const auto& stored : backend->entries)
      EXPECT_LE(stored.toUtf8().size(), SecureStorageGate::kChunkBytes);
  }
  // Back to a short value: no part entries remain; removal leaves only the index.
  EXPECT_EQ(backend->entries.size(), 2);
  // The two entries were the value and the index. The index left after the removal must not show
  // up in readAll.
  ASSERT_TRUE(test::await(gate->remove(QStringLiteral("user"))).value());
  EXPECT_EQ(backend->entries.size(), 1);
  EXPECT_TRUE(test::await(gate->readAll()).value().isEmpty());
}

// A value read or written once is read again without asking the store, and
// what the gate writes or removes after is what the next read gives, even
// when that read is asked for before the change is done.
TEST_F(SecureStorageGateTest, RemembersValuesAndKeepsThemRightThroughItsOwnChanges) {
  backend->entries.insert(QStringLiteral("token"), QStringLiteral("stored"));
  int reads = 0;
  backend->delay = [&](Op op, const QString&) {
    // The comparison adds 1 for a read and 0 for other operations.
    reads += op == Op::Read;
    return 1ms;
  };
  EXPECT_EQ(read(QStringLiteral("token")), QStringLiteral("stored"));
  EXPECT_EQ(read(QStringLiteral("token")), QStringLiteral("stored"));
  EXPECT_EQ(read(QStringLiteral("absent")), std::nullopt);
  EXPECT_EQ(read(QStringLiteral("absent")), std::nullopt);
  // Four reads reach the store twice, once for each key: that a key is absent is remembered as
  // well.
  EXPECT_EQ(reads, 2);

  // All four are asked for before one is awaited. A read answers for its place in the queue, so
  // afterWrite still gives the new value although the removal is already waiting behind it.
  auto written = gate->write(QStringLiteral("token"), QStringLiteral("new"));
  auto afterWrite = gate->read(QStringLiteral("token"));
  auto removed = gate->remove(QStringLiteral("token"));  // a sign-out
  auto afterRemove = gate->read(QStringLiteral("token"));
  EXPECT_EQ(test::await(std::move(afterWrite)).value(), QStringLiteral("new"));
  EXPECT_EQ(test::await(std::move(afterRemove)).value(), std::nullopt);
  EXPECT_TRUE(test::await(std::move(written)).value());
  EXPECT_TRUE(test::await(std::move(removed)).value());
  // The store itself is checked too, since a removal that only cleared the remembered value would
  // pass the reads above.
  EXPECT_FALSE(backend->entries.contains(QStringLiteral("token")));
}

TEST_F(SecureStorageGateTest, ReadAllFindsKeysWrittenByAnEarlierGate) {
  ASSERT_TRUE(write(QStringLiteral("offline.auth.email"), QStringLiteral("a@b.c")));
  ASSERT_TRUE(write(QStringLiteral("access_token"), QStringLiteral("{}")));
  auto later = std::make_shared<SecureStorageGate>(backend);  // the next run of the app
  const auto entries = test::await(later->readAll()).value();
  ASSERT_EQ(entries.size(), 2);
  // The entries come in the order they were written; sorted by key, access_token would be first.
  EXPECT_EQ(entries[0].first, QStringLiteral("offline.auth.email"));
  EXPECT_EQ(entries[1].first, QStringLiteral("access_token"));
}

}  // namespace
}  // namespace ovk
