/*
 * Checks when a box's file is rewritten without its dead frames, and that the rewrite loses
 * nothing, also when a write, a rename or the file itself goes wrong. Box operations return
 * futures and their file work waits on the fixture's executor, so a test can look at the state
 * between queuing and running. Results are compared with the raw bytes of the .vorn file and then
 * often by reopening the box, which shows what is on disk and not just in memory. A .vornc file
 * must not be left behind after a failure.
 */
#include "backend/compaction.h"

#include "backend/storage_backend_vm.h"
#include "store_test_env.h"

#include <functional>

namespace vorn::test {
namespace {

// The cases fit two conditions that must both hold: more than 60 deleted entries, and a share of
// roughly 15 percent. 61 of 400 is 15.25 percent and compacts, 61 of 407 is 14.99 percent and does
// not. With no entries at all, 61 is enough.
TEST(CompactionStrategy, ThresholdsOfDeletedEntries) {
  struct Case {
    std::int64_t entries, deleted;
    bool compact;
  } cases[] = {
      {0, 60, false}, {1, 60, false}, {400, 61, true}, {407, 61, false}, {0, 61, true}, {10000, 60, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(defaultCompactionStrategy(c.entries, c.deleted), c.compact) << c.entries << " / " << c.deleted;
  }
}

using CompactionTest = StoreFixture;

TEST_F(CompactionTest, KeepsExactlyTheLiveFramesInFileOrder) {
  auto box = open("c");
  // Live frames end up out of key order in the file: 5 first, then 1..3.
  await(box.put(5, "five"));
  for (int round = 0; round < 30; ++round) {
    await(box.putAll({{1, round}, {2, round}, {3, "x"}}));
  }
  await(box.deleteAll({3}));
  // The rounds above may have set off a compaction of their own, so this makes sure there is still
  // garbage for the explicit one.
  ASSERT_GT(box.core()->keystore().deletedEntries(), 0);
  await(box.compact());

  // Key 5 stays in front because it was written first. Key 3 is gone together with its deletion
  // frame, and 1 and 2 keep only the value of the last round, 29.
  EXPECT_EQ(readFile(home.file("c.vorn")),
            concat({frameBytes(5, "five"), frameBytes(1, 29), frameBytes(2, 29)}));
  EXPECT_EQ(box.core()->keystore().deletedEntries(), 0);
  await(box.put(6, "after"));  // appends land at the new end
  await(box.close());

  auto reopened = open("c");
  // Opening counts the dead frames anew from the file, so zero here confirms the contents and not
  // just the counter reset above.
  EXPECT_EQ(reopened.core()->keystore().deletedEntries(), 0);
  EXPECT_EQ(reopened.keys(), (std::vector<Key>{1, 2, 5, 6}));
  EXPECT_EQ(reopened.get(6), Value("after"));
}

TEST_F(CompactionTest, NothingToDoOrClosed) {
  auto box = open("c");
  await(box.putAll({{1, 1}, {2, 2}}));
  auto before = readFile(home.file("c.vorn"));
  await(box.compact());
  EXPECT_EQ(readFile(home.file("c.vorn")), before);
  await(box.close());
  EXPECT_EQ(errorOf(box.compact()), "VornError: Box has already been closed.");
}

TEST_F(CompactionTest, BoxWhoseKeysWereAllDeletedCompactsToAnEmptyFile) {
  auto box = open("c");
  for (int i = 0; i < 30; ++i) await(box.put(i, i));
  for (int i = 0; i < 30; ++i) await(box.put(i, i + 1));  // 30 replaced
  // Taken before the deletion, while the box still has its keys.
  std::vector<Key> all = box.keys();
  // The 61st garbage frame triggers the compaction inside this write.
  await(box.put(0, 0));
  // The 30 replacements and the extra put of key 0 make 31 dead frames, and the 30 deletions bring
  // them to 61. Without that extra put the count would stop at 60, which is not over the
  // threshold.
  await(box.deleteAll(all));
  EXPECT_EQ(box.length(), 0u);
  // The deletion frames go too, as no older frame is left for them to cancel.
  EXPECT_TRUE(readFile(home.file("c.vorn")).empty());
}

TEST_F(CompactionTest, WriteCompletesOnlyAfterTheCompactionItTriggered) {
  auto box = open("c");
  // The first put replaces nothing, so 61 puts leave 60 dead frames, one short of a compaction.
  for (int i = 0; i < 61; ++i) await(box.put(1, i));  // 60 garbage frames
  auto put = box.put(1, "trigger");
  // Runs a single queued task, so the frame is written but the compaction has not run yet.
  executor->runOne();  // the append
  EXPECT_FALSE(put.isReady()) << "waits for the compaction it queued";
  await(put);
  EXPECT_EQ(readFile(home.file("c.vorn")), frameBytes(1, "trigger"));
  EXPECT_EQ(box.core()->keystore().deletedEntries(), 0);
}

TEST_F(CompactionTest, SecondRequestWhileOneIsQueuedReturnsAtOnce) {
  auto box = open("c");
  await(box.put(1, 1));
  await(box.put(1, 2));
  auto first = box.compact();
  auto second = box.compact();
  EXPECT_FALSE(first.isReady());
  EXPECT_TRUE(second.isReady());
  // The counter is back to zero as soon as the compaction is queued, before any of it has run.
  EXPECT_EQ(box.core()->keystore().deletedEntries(), 0);
  await(first);
  EXPECT_EQ(readFile(home.file("c.vorn")), frameBytes(1, 2));
}

// Writes that queue behind a compaction and then fail must not take the
// acknowledged value with them.
TEST_F(CompactionTest, FailedWriteQueuedBehindACompactionKeepsTheAcknowledgedValue) {
  auto faulty = std::make_shared<io::FaultyFileSystem>(io::posixFileSystem());
  reopenStore(faulty);
  auto box = open("c");
  await(box.put("k", "acknowledged"));
  await(box.put("other", 1));
  // Replaces the value 1, so that the compaction has a dead frame to remove.
  await(box.put("other", 2));

  auto compaction = box.compact();
  bool compactionDone = false;
  faulty->setHook([&](const io::FileOp& op) {
    if (op.kind == io::FileOp::Rename) compactionDone = true;
    // The first write after the compaction is the queued put: it fails.
    if (op.kind == io::FileOp::Write && compactionDone) {
      // Cleared so that just this one write fails and later ones go through.
      compactionDone = false;
      return io::FaultAction::fail();
    }
    return io::FaultAction::proceed();
  });
  // Issued while the compaction is still waiting, so the compaction runs with this unfinished put
  // behind it and must still copy the acknowledged frame of "k".
  auto failing = box.put("k", "never acknowledged");
  await(compaction);
  EXPECT_NE(errorOf(failing), "(no error)");
  EXPECT_EQ(box.get("k"), Value("acknowledged"));
  faulty->setHook({});
  await(box.close());

  // Reads the file from the start, to show that the old value survived on disk and not only in
  // memory.
  reopenStore();
  auto reopened = open("c");
  EXPECT_EQ(reopened.get("k"), Value("acknowledged"));
  EXPECT_EQ(reopened.get("other"), Value(2));
}

TEST_F(CompactionTest, FailedRenameLeavesTheDataFileInUse) {
  auto faulty = std::make_shared<io::FaultyFileSystem>(io::posixFileSystem());
  reopenStore(faulty);
  auto box = open("c");
  await(box.putAll({{1, "a"}, {2, "b"}}));
  await(box.put(1, "a2"));
  // Fails only the step that would put the compacted file in place of the old one.
  faulty->setHook([](const io::FileOp& op) {
    return op.kind == io::FileOp::Rename ? io::FaultAction::fail() : io::FaultAction::proceed();
  });
  EXPECT_NE(errorOf(box.compact()), "(no error)");
  faulty->setHook({});
  await(box.put(3, "c"));  // still appends to the old file
  await(box.close());

  reopenStore();
  auto reopened = open("c");
  EXPECT_FALSE(exists(home.file("c.vornc")));
  EXPECT_EQ(reopened.values(), (std::vector<Value>{"a2", "b", "c"}));
}

// Compaction copies what a scan of the file finds; a file that changed under
// the box is left as it is rather than copied up to the change.
TEST_F(CompactionTest, FileThatChangedUnderTheBoxIsLeftAsItIs) {
  // Each change is made to the file's bytes while the box is open. "cut" takes 3 bytes off the
  // last frame; "damaged" sets the low length byte of the second frame to 3, less than the four
  // bytes of the length field itself.
  struct Case {
    std::string name;
    std::function<void(std::vector<std::uint8_t>&)> change;
    const char* error;
  } cases[] = {
      {"cut", [](auto& bytes) { bytes.resize(bytes.size() - 3); },
       "VornError: Could not compact box: Unexpected EOF."},
      {"damaged", [](auto& bytes) { bytes[frameBytes(1, "a").size()] = 3; },  // the second frame's length
       "VornError: Could not compact box: its file is damaged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& name = c.name;
    auto box = open(name);
    await(box.putAll({{1, "a"}, {2, "b"}, {3, "c"}}));
    await(box.put(1, "a2"));
    auto bytes = readFile(home.file(name + ".vorn"));
    c.change(bytes);
    writeFile(home.file(name + ".vorn"), bytes);
    EXPECT_EQ(errorOf(box.compact()), c.error);
    // The damaged bytes must stay exactly as they were: a compaction that stopped at the damage
    // would drop the frames after it.
    EXPECT_EQ(readFile(home.file(name + ".vorn")), bytes);
    EXPECT_FALSE(exists(home.file(name + ".vornc")));
    await(box.close());
  }
}

TEST(BufferedFileReaderTest, LoadsMoreThanItsBufferForALargeFrame) {
  TempHome home;
  auto fs = io::posixFileSystem();
  std::vector<std::uint8_t> bytes(300);
  // Each byte holds its own offset (modulo 256), so a value read tells where it came from.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  writeFile(home.file("f"), bytes);
  auto file = fs->open(home.file("f"), io::OpenMode::Read);
  BufferedFileReader reader(*file, 64);
  // The result is the number of bytes available, a full buffer of 64, not the 10 asked for.
  EXPECT_EQ(reader.loadBytes(10), 64u);
  reader.viewBytes(10);
  EXPECT_EQ(reader.position(), 10u);
  // 54 bytes are left in the buffer, so this has to keep them and grow beyond 64.
  EXPECT_EQ(reader.loadBytes(200), 200u);
  auto view = reader.viewBytes(200);
  EXPECT_EQ(view[0], 10);
  EXPECT_EQ(view[199], 209);
  // The position is 210 of 300, which leaves 90.
  EXPECT_EQ(reader.loadBytes(100), 90u) << "the file ends first";

  // Starts at offset 0 although the first reader has already read the same file to its end.
  BufferedFileReader skipping(*file, 64);
  skipping.loadBytes(1);
  skipping.skipBytes(20);  // inside the buffer
  EXPECT_EQ(skipping.position(), 20u);
  // 44 buffered bytes remain after the first skip, so 100 goes past them and the next load must
  // start at offset 120.
  skipping.skipBytes(100);  // beyond it
  EXPECT_EQ(skipping.position(), 120u);
  EXPECT_EQ(skipping.loadBytes(1), 64u);
  EXPECT_EQ(skipping.viewBytes(1)[0], 120);
}

}  // namespace
}  // namespace vorn::test
