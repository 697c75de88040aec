/*
 * Drives a store through open, write, close and reopen, and compares both what a box shows in
 * memory and the exact bytes in its file. Jobs sit in a manual executor until await, errorOf,
 * flushNow or a drain runs them, so a test can look at the state between a call and its disk work.
 * That is why the place of each await matters: moving one changes which order of events is tested.
 * Expected file content is built from the same frames the store appends.
 */
#include "store_test_env.h"
#include "test_records.h"

#include <map>

namespace vorn::test {
namespace {

class StoreTest : public StoreFixture {
 protected:
  // The base constructor has already created the store by now. Adapters belong to that store
  // object, so a test that calls reopenStore has to register them again.
  StoreTest() { store->registerAdapter(idTrackerAdapter()); }
};

std::shared_ptr<IdTracker> tracker(std::int64_t userId) {
  auto t = std::make_shared<IdTracker>();
  t->userId = userId;
  return t;
}

// Neither open is awaited before the other is called, so the second has to join the one still in
// progress. A single job and equal cores prove that; two boxes on one file would overwrite each
// other's work.
TEST_F(StoreTest, NamesAreLowerCasedAndSharedBetweenConcurrentOpens) {
  auto a = store->openBox<Value>("Classes");
  auto b = store->openBox<Value>("classes");
  EXPECT_EQ(executor->drain(), 1u) << "the file is loaded once";
  EXPECT_EQ(a.get().core(), b.get().core());
  EXPECT_EQ(a.get().path(), home.file("classes.vorn"));
  EXPECT_TRUE(store->isBoxOpen("CLASSES"));
  EXPECT_EQ(store->box<Value>("classes").core(), a.get().core());
}

TEST_F(StoreTest, TypeChecksOfOpenBoxes) {
  await(store->openBox<std::shared_ptr<IdTracker>>("Trackers"));
  const std::string mismatch = "VornError: The box \"trackers\" is already open and of type Box<IdTracker>.";
  EXPECT_EQ(errorOf(store->openBox<Value>("trackers")), mismatch);
  try {
    store->box<std::int64_t>("trackers");
    FAIL();
  } catch (const VornError& e) {
    // what() carries the "VornError: " prefix, while message(), checked further down, is the bare
    // text.
    EXPECT_EQ(std::string(e.what()), mismatch);
  }
  EXPECT_THROW(store->box<Value>("nothing"), VornError);
  try {
    // No FAIL is needed here, since the line above already demands the throw.
    store->box<Value>("nothing");
  } catch (const VornError& e) {
    EXPECT_EQ(e.message(), "Box not found. Did you forget to call Vorn.openBox()?");
  }
}

TEST_F(StoreTest, TypedBoxRoundTripsRecordsThroughTheFile) {
  auto box = await(store->openBox<std::shared_ptr<IdTracker>>("trackers"));
  await(box.put("me", tracker(7)));
  await(box.putAll({{1, tracker(1)}, {2, tracker(2)}}));
  await(box.close());

  reopenStore();
  store->registerAdapter(idTrackerAdapter());
  auto reopened = await(store->openBox<std::shared_ptr<IdTracker>>("trackers"));
  // Integer keys sort before text keys, so "me" comes last although it was put first.
  EXPECT_EQ(reopened.keys(), (std::vector<Key>{1, 2, "me"}));
  EXPECT_EQ(reopened.get("me")->userId, 7);
  EXPECT_EQ(reopened.get("absent"), nullptr);
  ASSERT_EQ(reopened.values().size(), 3u);
  EXPECT_EQ(reopened.values()[1]->userId, 2);
}

// A file whose keys are out of order loads sorted, texts in UTF-16 order:
// ties in the first eight bytes, characters above U+FFFF before U+E000.
TEST_F(StoreTest, AFileOutOfKeyOrderLoadsInKeyOrder) {
  // U+1F600 starts with the UTF-16 unit D83D, which is below E000, yet its UTF-8 bytes start with
  // F0, above EE. Comparing plain bytes would therefore swap the last two expected keys.
  const std::vector<Key> fileOrder = {"b", 10,  "prefix-12", "\xEE\x80\x80", "prefix-1", "\xF0\x9F\x98\x80",
                                      2,   "A", "",          "prefix-12a",   "prefix-"};
  std::vector<std::vector<std::uint8_t>> frames;
  // Each value is the key's position in the file (10 gets 1, 2 gets 6), so the final loop notices
  // a sort that moves keys without their values.
  for (std::size_t i = 0; i < fileOrder.size(); ++i) frames.push_back(frameBytes(fileOrder[i], Value(i)));
  std::vector<std::uint8_t> file;
  for (const auto& frame : frames) file.insert(file.end(), frame.begin(), frame.end());
  writeFile(home.file("box.vorn"), file);
  auto box = open();
  const std::vector<Key> expected = {2,
                                     10,
                                     "",
                                     "A",
                                     "b",
                                     "prefix-",
                                     "prefix-1",
                                     "prefix-12",
                                     "prefix-12a",
                                     "\xF0\x9F\x98\x80",
                                     "\xEE\x80\x80"};
  EXPECT_EQ(box.keys(), expected);
  for (std::size_t i = 0; i < fileOrder.size(); ++i)
    EXPECT_EQ(box.get(fileOrder[i]), Value(i)) << fileOrder[i];
}

// An empty box starts at 0. After the put at 10 the next key is 11; the gap from 2 to 9 is not
// filled.
TEST_F(StoreTest, AddCountsOnFromTheHighestIntegerKey) {
  auto box = await(store->openBox<std::int64_t>("n"));
  EXPECT_EQ(await(box.add(5)), 0);
  EXPECT_EQ(await(box.add(6)), 1);
  await(box.put(10, 7));
  EXPECT_EQ(await(box.add(8)), 11);
  EXPECT_EQ(box.get(11), 8);
  EXPECT_EQ(box.get(12), std::nullopt);
}

// The delete shows in memory before the executor has run at all. Awaiting only the last future
// also completes the earlier two, because the writes run in call order. Each change appends its
// own frame, so the overwritten "a" is still in the file.
TEST_F(StoreTest, WritesAreVisibleAtOnceAndReachTheFileInCallOrder) {
  auto box = open();
  auto first = box.put(1, "a");
  auto second = box.put(1, "b");
  auto gone = box.deleteAll({1});
  EXPECT_TRUE(box.get(1).isNull());
  EXPECT_FALSE(first.isReady());
  await(gone);
  EXPECT_TRUE(first.isReady() && second.isReady());
  EXPECT_EQ(readFile(home.file("box.vorn")),
            concat({frameBytes(1, "a"), frameBytes(1, "b"), deletionBytes(1)}));
}

TEST_F(StoreTest, DeletingAbsentKeysWritesNothing) {
  auto box = open();
  await(box.put(1, 1));
  auto before = readFile(home.file("box.vorn"));
  // The future is ready without a drain, since there is no job to wait for.
  auto deleted = box.deleteAll({2, "x"});
  EXPECT_TRUE(deleted.isReady());
  EXPECT_EQ(executor->pending(), 0u);
  EXPECT_EQ(readFile(home.file("box.vorn")), before);
}

// Writes report the closed box through a failed future, while get has no future and throws
// directly. Closing a second time is allowed and completes at once.
TEST_F(StoreTest, ClosedBoxRefusesEverything) {
  auto box = open();
  await(box.put(1, 1));
  await(box.close());
  EXPECT_FALSE(store->isBoxOpen("box"));
  const std::string closed = "VornError: Box has already been closed.";
  EXPECT_EQ(errorOf(box.put(2, 2)), closed);
  EXPECT_EQ(errorOf(box.add(2)), closed);
  EXPECT_EQ(errorOf(box.deleteAll({1})), closed);
  try {
    box.get(1);
    FAIL();
  } catch (const VornError& e) {
    EXPECT_EQ(std::string(e.what()), closed);
  }
  EXPECT_TRUE(box.close().isReady());
  // Opening again loads the file into a new box.
  auto again = open();
  EXPECT_NE(again.core(), box.core());
  EXPECT_EQ(again.get(1), Value(1));
}

// The new open is requested while the put and the close are still queued. It must load only after
// both have run, or it would miss the queued value.
TEST_F(StoreTest, ReopenRightAfterCloseWaitsForTheCloseToRelease) {
  auto box = open();
  box.put(1, "queued").ignore();
  box.close().ignore();  // runs after the queued put
  auto again = store->openBox<Value>("box");
  executor->drain();
  ASSERT_FALSE(again.hasError()) << describe(again.error());
  EXPECT_EQ(again.get().get(1), Value("queued"));
}

TEST_F(StoreTest, EncodingErrorRollsBackWithoutTouchingTheFile) {
  struct Unregistered : Record {};
  auto box = open();
  await(box.put(1, "old"));
  auto before = readFile(home.file("box.vorn"));
  // Key 1 could be encoded by itself, but the batch counts as a whole: the record without an
  // adapter undoes both entries in memory and nothing is appended.
  auto failed = box.putAll({{1, "new"}, {2, Value(std::make_shared<Unregistered>())}});
  EXPECT_NE(errorOf(failed).find("Cannot write, unknown type"), std::string::npos);
  EXPECT_EQ(box.get(1), Value("old"));
  EXPECT_FALSE(box.containsKey(2));
  EXPECT_EQ(readFile(home.file("box.vorn")), before);
}

TEST_F(StoreTest, FlushDrainsQueuedWritesAndUnawaitedFailuresAreLogged) {
  std::vector<std::string> logged;
  auto previous = unobservedErrorSink();
  // The sink is shared by the whole process and this one refers to a local vector, so the previous
  // sink has to be put back before the test ends.
  unobservedErrorSink() = [&](const std::string& text) { logged.push_back(text); };
  {
    auto box = open();
    for (int i = 0; i < 5; ++i) box.put(i, i).ignore();
    store->flushNow();
    EXPECT_EQ(executor->pending(), 0u);
    await(box.close());
    (void)box.put(9, 9);  // fails, nobody looks
  }
  unobservedErrorSink() = previous;
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Box has already been closed."), std::string::npos);

  auto reopened = open();
  EXPECT_EQ(reopened.length(), 5u);
}

TEST_F(StoreTest, WriteQueuedBeforeCloseDoesNotCompactTheClosedBox) {
  auto box = open();
  // The 61 puts to one key leave 60 superseded frames, and the next put adds one more. It is still
  // queued when close is called. The size check shows that the old frames are still there, as a
  // compacted file would hold a single short frame.
  for (int i = 0; i < 61; ++i) await(box.put(1, i));
  auto last = box.put(1, "last");  // would trigger a compaction
  auto closed = box.close();
  await(last);
  await(closed);
  EXPECT_FALSE(exists(home.file("box.vornc")));
  EXPECT_GT(readFile(home.file("box.vorn")).size(), 61u * 10);
}

// Values read from the file are kept as their bytes and decoded when read:
// every kind, empty and large ones among them, survives reading, changes,
// compaction and the next open alike. The large value makes the file big
// enough to load on worker threads.
TEST_F(StoreTest, LoadedValuesReadBackAfterChangesAndCompaction) {
  const std::string large(3 << 20, 'x');
  const std::vector<std::pair<Key, Value>> rows = {
      {0, Value("")},
      {1, Value()},
      {2, Value(Bytes{})},
      {3, Value(large)},
      {4, Value(Map{{Value("a"), Value(List{})}})},
      {"a text key longer than fifteen bytes", Value(7)},
      {"s", Value(StringList{"", "b"})},
      {"t", Value(tracker(5))},
  };
  {
    auto box = open();
    for (const auto& [key, value] : rows) await(box.put(key, value));
    for (const auto& [key, value] : rows) await(box.put(key, value));  // garbage before each
    await(box.close());
  }
  // The map sorts with KeyLess, so its key order is also the order expected from the box. A failed
  // ASSERT leaves only this lambda, and the test carries on after it.
  const auto expectRows = [&](Box<Value>& box, const std::map<Key, Value, KeyLess>& expected) {
    ASSERT_EQ(box.length(), expected.size());
    std::vector<Key> keys;
    for (const auto& [key, value] : expected) {
      SCOPED_TRACE(key.toString());
      keys.push_back(key);
      ASSERT_TRUE(box.containsKey(key));
      const Value got = box.get(key);
      if (const auto* t = got.getIf<RecordPtr>()) {
        // The loaded record is a different object from the one in the map, so its content is
        // compared instead.
        EXPECT_EQ(std::dynamic_pointer_cast<IdTracker>(*t)->userId, 5);
      } else {
        EXPECT_EQ(got, value);
      }
    }
    EXPECT_EQ(box.keys(), keys);
    EXPECT_EQ(box.values().size(), expected.size());
  };
  std::map<Key, Value, KeyLess> expected(rows.begin(), rows.end());
  const auto before = readFile(home.file("box.vorn"));
  auto box = open();
  // Each of the 8 rows was written twice, so loading has to count 8 superseded frames.
  EXPECT_EQ(box.core()->keystore().deletedEntries(), static_cast<std::int64_t>(rows.size()));
  expectRows(box, expected);
  EXPECT_EQ(readFile(home.file("box.vorn")), before) << "an open changes nothing";

  // The changes cross the kinds: empty becomes text, the large value becomes empty, and a stored
  // null and a list are removed. The map follows by hand, and the rows left alone must survive
  // compaction in their loaded form.
  await(box.put(0, "now set"));
  await(box.put(3, ""));
  await(box.deleteAll({1, "s"}));
  expected[0] = Value("now set");
  expected[3] = Value("");
  expected.erase(1);
  expected.erase("s");
  expectRows(box, expected);
  await(box.compact());
  EXPECT_EQ(box.core()->keystore().deletedEntries(), 0);
  expectRows(box, expected);
  await(box.close());
  auto reopened = open();
  expectRows(reopened, expected);
}

// A loaded record stays one object from its first read on; replacing it
// unbinds it, and a rolled-back replacement binds it again.
TEST_F(StoreTest, LoadedRecordIsOneObjectOnceRead) {
  struct Unregistered : Record {};
  {
    auto box = await(store->openBox<std::shared_ptr<IdTracker>>("trackers"));
    await(box.putAll({{"a", tracker(1)}, {"b", tracker(2)}}));
    await(box.close());
  }
  auto box = await(store->openBox<std::shared_ptr<IdTracker>>("trackers"));
  auto held = box.get("a");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(box.get("a"), held);
  EXPECT_EQ(box.values().front(), held);
  held->name = "changed in memory";
  // Only the raw pointer stays, so the box has to own the record itself. The name was changed
  // without a put, so a record decoded again from the file would lack it.
  const IdTracker* object = held.get();
  held.reset();
  EXPECT_EQ(box.get("a").get(), object) << "kept once read";
  held = box.get("a");
  EXPECT_EQ(held->name, "changed in memory");

  // The core takes plain values, which lets a record of another class into the batch; the typed
  // box accepts only IdTracker pointers.
  auto failed =
      box.core()->putAll({{"a", Value(tracker(3))}, {"c", Value(std::make_shared<Unregistered>())}});
  EXPECT_NE(errorOf(failed).find("Cannot write, unknown type"), std::string::npos);
  EXPECT_EQ(box.get("a"), held) << "rolled back to the object held";

  await(box.put("a", tracker(4)));
  EXPECT_EQ(box.get("a")->userId, 4);
  EXPECT_EQ(box.get("b")->userId, 2);
  await(box.close());
}

}  // namespace
}  // namespace vorn::test
