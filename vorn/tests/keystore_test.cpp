#include "binary/frame_helper.h"
#include "codec_helpers.h"

#include <vorn/box_bindable.h>
#include <vorn/keystore.h>
#include <vorn/vorn_error.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {
namespace {

using test::messageOf;
using ::testing::ElementsAre;

// A persisted object as the keystore sees it.
struct Stored : BoxBindable {
  BoxBase* box = nullptr;
  std::optional<Key> key;
  int disposals = 0;

  BoxBase* boundBox() const override { return box; }
  std::optional<Key> boundKey() const override { return key; }
  // Overwrites an earlier binding without complaint, so a conflict has to be refused by the
  // keystore before it gets here.
  void bindToBox(BoxBase* b, const Key& k) override { box = b, key = k; }
  // Counts calls, not changes of state: disposing an unbound object still adds one.
  void dispose() override { box = nullptr, key.reset(), ++disposals; }
};

// Made-up addresses that serve as identities to compare; they point at no object and must not be
// dereferenced.
BoxBase* const kThisBox = reinterpret_cast<BoxBase*>(0x1000);
BoxBase* const kOtherBox = reinterpret_cast<BoxBase*>(0x2000);

struct KeystoreTest : ::testing::Test {
  Keystore keystore{kThisBox};
  std::vector<BoxEvent> events;

  void SetUp() override {
    // With no job poster given to this keystore, events arrive during the call that causes them,
    // so a test can look at `events` right after a write or cancel.
    keystore.notifier().subscribe([this](const BoxEvent& e) { events.push_back(e); });
  }
  // Writes one batch and leaves it pending; the caller decides whether to commit or cancel it. The
  // result is false when the batch changed nothing.
  bool put(std::vector<std::pair<Key, Value>> entries) {
    std::vector<FramePtr> frames;
    for (auto& [k, v] : entries) frames.push_back(Frame::put(k, v));
    return keystore.beginTransaction(frames);
  }
  Value valueOf(const Key& key) {
    auto frame = keystore.get(key);
    // A text marks a missing key, because a null Value could also be a stored one.
    return frame ? frame->value : Value("(absent)");
  }
};

// Comparing UTF-8 bytes would reverse the last two keys, as F0 is above EF. In UTF-16 the first
// unit D83D is below FFFF.
TEST_F(KeystoreTest, KeysAreOrderedIntegersFirstThenTextsInUtf16Order) {
  for (Key key : {Key(10), Key(2), Key("b"), Key("A"), Key("\xEF\xBF\xBF"), Key("\xF0\x9F\x98\x80")}) {
    keystore.insert(Frame::put(key, 0));
  }
  // U+1F600 is a surrogate pair in UTF-16 and sorts before U+FFFF.
  EXPECT_THAT(keystore.getKeys(),
              ElementsAre(Key(2), Key(10), Key("A"), Key("b"), Key("\xF0\x9F\x98\x80"), Key("\xEF\xBF\xBF")));
}

TEST_F(KeystoreTest, LoadingCountsGarbageAndRaisesTheAutoIncrementCounter) {
  BinaryWriter writer;
  for (int i = 0; i < 3; ++i) writer.writeFrame(*Frame::put(5, i));
  writer.writeFrame(*Frame::put(6, "x"));
  writer.writeFrame(*Frame::deletion(6));
  writer.writeFrame(*Frame::deletion(7));  // absent: counts nothing
  writer.writeFrame(*Frame::put("x", 1));
  EXPECT_EQ(FrameHelper::framesFromBytes(writer.toBytes(), keystore, nullptr), -1);
  // Two of the three writes of key 5 were superseded, and the deletion of 6 made its earlier frame
  // garbage: 2 + 1 = 3.
  EXPECT_EQ(keystore.deletedEntries(), 3);
  EXPECT_THAT(keystore.getKeys(), ElementsAre(Key(5), Key("x")));
  // The deletion of absent key 7 does not raise the counter, or this would be 8.
  EXPECT_EQ(keystore.autoIncrement(), 7);  // 6 was the largest integer key ever written
  EXPECT_TRUE(events.empty());
}

TEST_F(KeystoreTest, AutoIncrementStartsAtZeroAndStopsAtTheLargestKey) {
  EXPECT_EQ(keystore.autoIncrement(), 0);
  EXPECT_EQ(keystore.autoIncrement(), 1);
  // An explicit key lifts the counter too. This is 2^32 - 1, so no larger key is left to hand out.
  keystore.insert(Frame::put(4294967295u, 1));
  EXPECT_EQ(messageOf([&] { keystore.autoIncrement(); }),
            "No auto-increment key left: the largest integer key is in use.");
}

// A false result also means that no batch was queued, so there is nothing to commit or cancel for
// it.
TEST_F(KeystoreTest, DeletingAnAbsentKeyChangesNothing) {
  EXPECT_FALSE(keystore.beginTransaction({Frame::deletion(1), Frame::deletion("a")}));
  EXPECT_EQ(keystore.pendingTransactions(), 0u);
  EXPECT_EQ(keystore.deletedEntries(), 0);
  EXPECT_TRUE(events.empty());
}

// The valid frame comes first on purpose: had frames been checked one by one while being applied,
// key 1 would be stored and the counter would have left its initial -1.
TEST_F(KeystoreTest, InvalidKeyRefusesTheWholeBatchBeforeAnyChange) {
  std::vector<FramePtr> batch{Frame::put(1, "a"), Frame::put(-1, "b")};
  EXPECT_EQ(messageOf([&] { keystore.beginTransaction(batch); }),
            "Integer keys must be between 0 and 4294967295, got -1.");
  EXPECT_EQ(keystore.length(), 0u);
  EXPECT_EQ(keystore.autoIncrementCounter(), -1);
  EXPECT_TRUE(events.empty());
}

// Cancel undoes the oldest pending batch. Cancelling "first" leaves "second" visible, but the
// later batch must now fall back to "old" and not to the cancelled "first".
TEST_F(KeystoreTest, CancelOfAReplacementRestoresTheOldFrameUnlessALaterBatchOwnsIt) {
  keystore.insert(Frame::put("k", "old"), false);
  ASSERT_TRUE(put({{"k", "first"}}));
  ASSERT_TRUE(put({{"k", "second"}}));
  keystore.cancelTransaction();
  EXPECT_EQ(valueOf("k"), Value("second"));
  keystore.cancelTransaction();
  EXPECT_EQ(valueOf("k"), Value("old"));
  EXPECT_EQ(events.back(), (BoxEvent{"k", "old", false}));
  EXPECT_EQ(keystore.deletedEntries(), 2);  // a rollback never lowers the count
}

// Same order as for a replacement, but no value existed before. Once both batches are cancelled
// the key goes away, and listeners are told of a deletion.
TEST_F(KeystoreTest, CancelOfAnAddedKeyKeepsALaterValueOrRemovesTheKey) {
  ASSERT_TRUE(put({{"k", "first"}}));
  ASSERT_TRUE(put({{"k", "second"}}));
  keystore.cancelTransaction();
  EXPECT_EQ(valueOf("k"), Value("second"));
  keystore.cancelTransaction();
  EXPECT_FALSE(keystore.containsKey("k"));
  EXPECT_EQ(events.back(), (BoxEvent{"k", Value(), true}));
}

// A committed batch can no longer be undone, so the cancel reaches the deletion and stops at the
// value before it.
TEST_F(KeystoreTest, CommitKeepsTheBatchAndLaterCancelRestoresTheCommittedValue) {
  ASSERT_TRUE(put({{1, "committed"}}));
  keystore.commitTransaction();
  ASSERT_TRUE(keystore.beginTransaction({Frame::deletion(1)}));
  EXPECT_FALSE(keystore.containsKey(1));
  keystore.cancelTransaction();
  EXPECT_EQ(valueOf(1), Value("committed"));
}

TEST_F(KeystoreTest, BatchesQueuedWhileOlderOnesCommitStayInOrderAndForgetCommittedOnes) {
  // Three batches stay queued throughout, so the slots of committed ones are
  // reused and moved around meanwhile.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(put({{i % 5, i}}));
    // Commits the oldest batch once a fourth is queued. After the loop batches 37, 38 and 39
    // remain, holding keys 2, 3 and 4.
    if (keystore.pendingTransactions() > 3) keystore.commitTransaction();
  }
  ASSERT_EQ(keystore.pendingTransactions(), 3u);
  keystore.cancelTransaction();
  // Batch 37 wrote key 2, whose value before that came from batch 32. Key 1 below stays at 36, the
  // last batch committed.
  EXPECT_EQ(valueOf(2), Value(32));
  keystore.cancelTransaction();
  keystore.cancelTransaction();
  EXPECT_EQ(valueOf(3), Value(33));
  EXPECT_EQ(valueOf(4), Value(34));
  EXPECT_EQ(valueOf(1), Value(36));
  // A reused slot holds nothing of its earlier batch.
  ASSERT_TRUE(put({{9, "new"}}));
  keystore.cancelTransaction();
  EXPECT_FALSE(keystore.containsKey(9));
  // Had the slot kept its former entries, this cancel would have touched key 4 again.
  EXPECT_EQ(valueOf(4), Value(34));
  EXPECT_EQ(keystore.pendingTransactions(), 0u);
}

// The undo value is the one from before the batch, "old", and not the "a" that the same batch
// wrote in between. Key 3 is added and deleted within one batch, so undoing it must leave it
// absent.
TEST_F(KeystoreTest, AKeyTwiceInOneBatchRollsBackToTheValueBeforeTheBatch) {
  keystore.insert(Frame::put(1, "old"), false);
  ASSERT_TRUE(put({{1, "a"}, {1, "b"}, {2, "new"}}));
  ASSERT_TRUE(keystore.beginTransaction({Frame::put(3, "x"), Frame::deletion(3)}));
  EXPECT_EQ(valueOf(1), Value("b"));
  keystore.cancelTransaction();
  keystore.cancelTransaction();
  EXPECT_EQ(valueOf(1), Value("old"));
  EXPECT_FALSE(keystore.containsKey(2));
  EXPECT_FALSE(keystore.containsKey(3));
}

TEST_F(KeystoreTest, EventsArePostedForChangesOnly) {
  std::vector<std::function<void()>> posted;
  // This keystore hands its events over as jobs, which are held back here until the test runs
  // them.
  Keystore deferred(kThisBox, [&](std::function<void()> job) { posted.push_back(std::move(job)); });
  std::vector<BoxEvent> seen;
  deferred.notifier().subscribe([&](const BoxEvent& e) { seen.push_back(e); });
  deferred.insert(Frame::put(1, "a"));
  deferred.insert(Frame::deletion(2));  // absent: no event
  deferred.insert(Frame::deletion(1));
  EXPECT_TRUE(seen.empty());  // never inside the write
  for (auto& job : posted) job();
  EXPECT_THAT(seen, ElementsAre(BoxEvent{1, "a", false}, BoxEvent{1, Value(), true}));
  deferred.close();
  deferred.insert(Frame::put(3, "c"));
  // Still the two jobs from before: after close a write posts nothing.
  EXPECT_EQ(posted.size(), 2u);
}

TEST_F(KeystoreTest, PersistedObjectsAreBoundAndDisposedWithTheirFrames) {
  auto a = std::make_shared<Stored>();
  auto b = std::make_shared<Stored>();
  ASSERT_TRUE(put({{1, a}}));
  EXPECT_EQ(a->box, kThisBox);
  EXPECT_EQ(a->key, Key(1));
  ASSERT_TRUE(put({{1, a}}));  // saving again keeps it bound
  EXPECT_EQ(a->disposals, 0);
  keystore.commitTransaction();
  keystore.commitTransaction();
  ASSERT_TRUE(put({{1, b}}));
  EXPECT_EQ(a->disposals, 1);
  EXPECT_EQ(a->box, nullptr);
  // A failed append brings the replaced object back, bound again, and takes
  // its own object out of the box.
  keystore.cancelTransaction();
  EXPECT_EQ(valueOf(1).asRecord<Stored>(), a);
  EXPECT_EQ(a->key, Key(1));
  EXPECT_EQ(b->box, nullptr);
  ASSERT_TRUE(put({{2, b}}));
  keystore.cancelTransaction();
  EXPECT_FALSE(keystore.containsKey(2));
  EXPECT_EQ(b->box, nullptr) << "a new key's failed write unbinds too";
  // One disposal came from each of the two cancelled writes.
  EXPECT_EQ(b->disposals, 2);
}

TEST_F(KeystoreTest, BindingConflictsRefuseTheBatchBeforeAnyChange) {
  auto here = std::make_shared<Stored>();
  auto elsewhere = std::make_shared<Stored>();
  elsewhere->bindToBox(kOtherBox, 1);
  ASSERT_TRUE(put({{1, here}}));
  // Drops the event of the setup write, so the final count of two covers the deletion and the move
  // alone and shows that refused batches sent nothing.
  events.clear();
  struct Case {
    const char* name;
    std::vector<std::pair<Key, Value>> batch;
    std::string message;
  };
  // Key 5 is valid and stands before the conflict, so its absence afterwards shows that the batch
  // is checked as a whole first.
  const Case cases[] = {
      {"other box",
       {{5, "x"}, {2, elsewhere}},
       "The same instance of an VornObject cannot be stored in two different boxes."},
      {"other key",
       {{5, "x"}, {2, here}},
       "The same instance of an VornObject cannot be stored with two different keys (\"1\" and \"2\")."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messageOf([&] { put(c.batch); }), c.message);
    EXPECT_FALSE(keystore.containsKey(5));
  }
  // Here the object is bound nowhere yet; the conflict lies between two entries of the same batch.
  auto fresh = std::make_shared<Stored>();
  EXPECT_EQ(messageOf([&] {
              put({{"a", fresh}, {"b", fresh}});
            }),
            "The same instance of an VornObject cannot be stored with two different keys (\"a\" and \"b\").");
  EXPECT_EQ(fresh->box, nullptr);
  // Moving an object is fine once the batch has freed its old key.
  EXPECT_NO_THROW(keystore.beginTransaction({Frame::deletion(1), Frame::put(2, here)}));
  EXPECT_EQ(here->key, Key(2));
  EXPECT_TRUE(events.size() == 2);
}

}  // namespace
}  // namespace vorn
