#include "backend/durable_index.h"
#include "store_test_env.h"
#include "util/little_endian.h"
#include "util/page_memory.h"

#include <vorn/box_file_error.h>
#include <vorn/crc32.h>
#include <vorn/file_system.h>

#include <gmock/gmock.h>

#include <cerrno>
#include <map>
#include <random>
#include <set>
#include <system_error>

namespace vorn::test {
namespace {

using BackendTest = StoreFixture;
using ::testing::StartsWith;

using Contents = std::map<Key, Value, KeyLess>;

Contents contentsOf(Box<Value>& box) {
  Contents contents;
  for (const auto& key : box.keys()) contents[key] = box.get(key);
  return contents;
}

// frame with its CRC made to match its bytes again.
std::vector<std::uint8_t> withMatchingCrc(std::vector<std::uint8_t> frame) {
  const auto crc = Crc32::compute(std::span<const std::uint8_t>(frame.data(), frame.size() - 4));
  for (int i = 0; i < 4; ++i) frame[frame.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return frame;
}

// A frame of key and true that passes its CRC, with an unassigned type byte.
std::vector<std::uint8_t> undecodableValue(const Key& key) {
  auto frame = frameBytes(key, true);
  frame[frame.size() - 6] = 13;
  return withMatchingCrc(frame);
}

// A copy of frame with one byte changed.
std::vector<std::uint8_t> flipped(std::vector<std::uint8_t> frame, std::size_t at, std::uint8_t by = 0x20) {
  frame[at] ^= by;
  return frame;
}

TEST_F(BackendTest, TrailingSeparatorIsDroppedAndCloseRemovesOnlyTheLock) {
  store->init(home.path() + "/");
  auto box = open("classes");
  EXPECT_EQ(box.path(), home.file("classes.vorn"));
  EXPECT_TRUE(exists(home.file("classes.lock")));
  await(box.put(1, "one"));
  auto before = readFile(home.file("classes.vorn"));

  await(box.close());
  EXPECT_FALSE(exists(home.file("classes.lock")));
  EXPECT_EQ(readFile(home.file("classes.vorn")), before);
  EXPECT_EQ(modeOf(home.file("classes.vorn")), 0600u);
  EXPECT_EQ(modeOf(home.path()), 0700u) << "created by mkdtemp with 0700 too; see the nested case";
}

TEST_F(BackendTest, MissingFoldersAreCreatedPrivate) {
  store->init(home.file("a/b"));
  auto box = open("x");
  EXPECT_EQ(modeOf(home.file("a")), 0700u);
  EXPECT_EQ(modeOf(home.file("a/b")), 0700u);
  EXPECT_TRUE(exists(home.file("a/b/x.vorn")));
}

TEST_F(BackendTest, LeftoverCopiesAreRestoredOrDeleted) {
  auto frames = concat({frameBytes(1, "a"), frameBytes(2, "b")});
  {
    SCOPED_TRACE("only the copy: it becomes the data file");
    ConsoleCapture console;
    writeFile(home.file("lone.vornc"), frames);
    auto box = open("lone");
    EXPECT_EQ(console.lines, std::vector<std::string>{"Restoring compacted file."});
    EXPECT_EQ(box.get(2), Value("b"));
    EXPECT_FALSE(exists(home.file("lone.vornc")));
    EXPECT_EQ(readFile(home.file("lone.vorn")), frames);
  }
  {
    SCOPED_TRACE("both: the copy is the unfinished one and goes");
    ConsoleCapture console;
    writeFile(home.file("both.vorn"), frames);
    writeFile(home.file("both.vornc"), frameBytes(9, "half"));
    auto box = open("both");
    EXPECT_TRUE(console.lines.empty());
    EXPECT_FALSE(exists(home.file("both.vornc")));
    EXPECT_EQ(box.keys(), (std::vector<Key>{1, 2}));
  }
}

// A small box loads on the heap: an arena block (2 MiB, faulted in at once)
// costs more than the whole open. Only a large file's values take blocks
// (their unused ends given back once loaded).
TEST_F(BackendTest, OnlyALargeFileLoadsIntoArenaBlocks) {
  struct Case {
    const char* name;
    int frames;
    std::size_t valueLength;
    bool mapsBlocks;
  } cases[] = {{"small", 20, 8, false}, {"large", 5000, 500, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < c.frames; ++i) {
      const auto frame = frameBytes(i, std::string(c.valueLength, 'v'));
      bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    writeFile(home.file(std::string(c.name) + ".vorn"), bytes);
    const std::size_t before = pages::mappedBytes();
    auto box = open(c.name);
    ASSERT_EQ(box.length(), static_cast<std::size_t>(c.frames));
    const std::size_t mapped = pages::mappedBytes() - before;
    if (c.mapsBlocks) {
      EXPECT_GT(mapped, 0u);
    } else {
      EXPECT_LT(bytes.size(), 1024u);
      EXPECT_EQ(mapped, 0u);
    }
    await(box.close());
  }
}

// Each damaged open keeps its tail in a copy of its own: an earlier one stays.
TEST_F(BackendTest, DamagedTailIsCutKeptAsideAndTheNextPutLandsThere) {
  auto good = concat({frameBytes(1, "a"), frameBytes(2, "b")});
  auto after = frameBytes(4, "d");
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tail;
  } cases[] = {
      {"torn last frame", std::vector<std::uint8_t>(after.begin(), after.begin() + 7)},
      {"bad last frame", flipped(after, after.size() - 1)},
  };
  std::vector<std::vector<std::uint8_t>> kept;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(home.file("t.vorn"), concat({good, c.tail}));
    ConsoleCapture console;
    auto box = open("t");
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0], "Recovering corrupted box.");
    EXPECT_THAT(console.lines[1],
                StartsWith("Box \"t\": cut off " + std::to_string(c.tail.size()) +
                           " damaged bytes at offset " + std::to_string(good.size()) +
                           ", the end of the file; kept in " + home.file("t.vorn.damaged-")));
    EXPECT_EQ(box.keys(), (std::vector<Key>{1, 2}));
    EXPECT_EQ(readFile(home.file("t.vorn")), good);
    kept.push_back(c.tail);
    EXPECT_EQ(home.salvageCopies("t.vorn"), kept);

    await(box.put(5, "e"));
    EXPECT_EQ(readFile(home.file("t.vorn")), concat({good, frameBytes(5, "e")}));
    await(box.close());
  }
}

// Damaged frames inside the file: the open steps past each to the next good
// frame, keeps every good frame after it (later frames win), never applies a
// damaged one, keeps the damaged bytes aside and writes the file anew from
// the good frames, so that a reopen reads the same and says nothing, and an
// append lands at its new end.
TEST_F(BackendTest, DamagedFramesInsideTheFileAreSteppedPastAndTheFileIsWrittenAnew) {
  std::vector<std::vector<std::uint8_t>> f;  // frames of 19 bytes each
  for (int i = 0; i < 7; ++i) f.push_back(frameBytes(i, std::string(1, static_cast<char>('a' + i))));
  const Value a("a"), b("b"), c("c"), d("d"), e("e"), g("g");
  const auto old = frameBytes(1, "o");
  auto torn = f[6];
  torn.resize(10);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    Contents expected;
    std::vector<std::uint8_t> written;  // the file afterwards
    std::vector<std::vector<std::uint8_t>> kept;
  } cases[] = {
      {"a changed value byte",
       concat({f[0], f[1], flipped(f[2], 14), f[3], f[4]}),
       {{0, a}, {1, b}, {3, d}, {4, e}},
       concat({f[0], f[1], f[3], f[4]}),
       {flipped(f[2], 14)}},
      // 19 made 57: believed, the length would end where f[4] starts.
      {"a length that would take in the next two frames",
       concat({f[0], flipped(f[1], 0, 19 ^ 57), f[2], f[3], f[4]}),
       {{0, a}, {2, c}, {3, d}, {4, e}},
       concat({f[0], f[2], f[3], f[4]}),
       {flipped(f[1], 0, 19 ^ 57)}},
      {"two damaged frames apart",
       concat({f[0], flipped(f[1], 18), f[2], f[3], flipped(f[4], 5), f[5]}),
       {{0, a}, {2, c}, {3, d}, {5, Value("f")}},
       concat({f[0], f[2], f[3], f[5]}),
       {flipped(f[1], 18), flipped(f[4], 5)}},
      {"the damaged frame of a key leaves its earlier value",
       concat({old, f[0], flipped(f[1], 10), f[2]}),
       {{0, a}, {1, Value("o")}, {2, c}},
       concat({old, f[0], f[2]}),
       {flipped(f[1], 10)}},
      {"a deletion after the damage",
       concat({f[0], f[1], flipped(f[2], 9), deletionBytes(0)}),
       {{1, b}},
       concat({f[1]}),
       {flipped(f[2], 9)}},
      {"damage inside and a torn tail",
       concat({f[0], flipped(f[1], 14), f[2], torn}),
       {{0, a}, {2, c}},
       concat({f[0], f[2]}),
       {flipped(f[1], 14), torn}},
      {"a damaged first frame", concat({flipped(f[0], 2), f[6]}), {{6, g}}, f[6], {flipped(f[0], 2)}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& test = cases[i];
    SCOPED_TRACE(test.what);
    const std::string name = "d" + std::to_string(i);
    writeFile(home.file(name + ".vorn"), test.file);
    {
      ConsoleCapture console;
      auto box = open(name);
      EXPECT_EQ(contentsOf(box), test.expected);
      EXPECT_EQ(readFile(home.file(name + ".vorn")), test.written);
      EXPECT_EQ(home.salvageCopies(name + ".vorn"), test.kept);
      ASSERT_EQ(console.lines.size(), 1 + test.kept.size());
      EXPECT_EQ(console.lines[0], "Recovering corrupted box.");
      EXPECT_THAT(console.lines[1],
                  StartsWith("Box \"" + name + "\": skipped " + std::to_string(test.kept[0].size()) +
                             " damaged bytes at offset "));
      EXPECT_THAT(console.lines[1], ::testing::HasSubstr("; kept in " + home.file(name + ".vorn.damaged-")));
      EXPECT_EQ(box.core()->keystore().deletedEntries(), 0);
      await(box.put(9, "z"));
      EXPECT_EQ(readFile(home.file(name + ".vorn")), concat({test.written, frameBytes(9, "z")}));
      await(box.close());
    }
    ConsoleCapture console;
    auto again = open(name);
    Contents expected = test.expected;
    expected[9] = Value("z");
    EXPECT_EQ(contentsOf(again), expected);
    EXPECT_TRUE(console.lines.empty());
    await(again.close());
  }
}

// The loader reads through a buffer of 2 MiB: frames cross its edge, one is
// larger than it, and a torn large frame claims more bytes than the file has.
TEST_F(BackendTest, FilesBeyondTheReadBufferLoadWholeAndATornLargeFrameIsCut) {
  std::vector<std::uint8_t> good;
  const auto append = [&](const std::vector<std::uint8_t>& frame) {
    good.insert(good.end(), frame.begin(), frame.end());
  };
  for (int i = 0; i < 3000; ++i) append(frameBytes(i, std::string(500, static_cast<char>('a' + i % 26))));
  append(frameBytes(5000, std::string(2'500'000, 'x')));
  append(frameBytes(7, "again"));
  append(deletionBytes(8));
  const auto large = frameBytes(6000, std::string(2'400'000, 'y'));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tail;
  } cases[] = {
      {"no tail", {}},
      {"torn large frame", std::vector<std::uint8_t>(large.begin(), large.begin() + 700'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(home.file("big.vorn"), concat({good, c.tail}));
    auto box = open("big");
    EXPECT_EQ(box.length(), 3000u);
    EXPECT_EQ(box.get(7), Value("again"));
    EXPECT_EQ(box.get(8), Value());
    EXPECT_EQ(box.get(2999), Value(std::string(500, static_cast<char>('a' + 2999 % 26))));
    EXPECT_EQ(box.get(5000), Value(std::string(2'500'000, 'x')));
    EXPECT_EQ(box.core()->keystore().deletedEntries(), 2);
    EXPECT_EQ(readFile(home.file("big.vorn")), good);
    await(box.close());
  }
}

// A file large enough to be decoded in parts on worker threads: the result
// is the one of a single pass in file order, and of two values that cannot
// be decoded the first in the file fails the open, unless it was replaced.
TEST_F(BackendTest, LargeFileDecodedInPartsLoadsInFileOrderAndFailsAtItsFirstBadValue) {
  std::vector<std::uint8_t> good;
  std::map<Key, Value, KeyLess> model;
  std::int64_t garbage = 0;
  const auto put = [&](const Key& key, const Value& value) {
    const auto frame = frameBytes(key, value);
    good.insert(good.end(), frame.begin(), frame.end());
    garbage += model.count(key) ? 1 : 0;
    model[key] = value;
  };
  for (int i = 0; i < 100'000; ++i) put(i, "v" + std::to_string(i));
  for (int i = 0; i < 2'000; ++i) put("s" + std::to_string(i), i);
  for (int i = 0; i < 100'000; i += 2) put(i, i * 3);
  for (int i = 0; i < 100'000; i += 7) {
    const auto frame = deletionBytes(i);
    good.insert(good.end(), frame.begin(), frame.end());
    garbage += model.erase(i) ? 1 : 0;  // the value it ends
  }
  ASSERT_GT(good.size(), 3u << 20);

  writeFile(home.file("big.vorn"), good);
  {
    auto box = open("big");
    const Keystore& keystore = box.core()->keystore();
    ASSERT_EQ(keystore.entries().size(), model.size());
    auto expected = model.begin();
    for (const auto& entry : keystore.entries()) {
      const Key key = entry.key().toKey();
      ASSERT_EQ(key, expected->first);
      ASSERT_EQ(keystore.valueOf(entry), expected->second) << key;
      ++expected;
    }
    EXPECT_EQ(box.core()->keystore().deletedEntries(), garbage);
    await(box.close());
  }

  // A frame of key and true with one byte changed and its CRC made to match.
  const auto changed = [](const Key& key, std::size_t at, std::uint8_t byte) {
    auto frame = frameBytes(key, true);
    frame[at] = byte;
    return withMatchingCrc(frame);
  };
  const auto undecodable = [&](const Key& key, std::uint8_t typeByte) { return changed(key, 9, typeByte); };
  // The good frames between two file offsets, each moved on to a frame boundary.
  const auto boundary = [&](std::size_t offset) {
    std::size_t at = 0;
    while (at < offset) at += le::load32(good.data() + at);
    return static_cast<std::ptrdiff_t>(at);
  };
  const auto slice = [&](std::size_t from, std::size_t to) {
    return std::vector<std::uint8_t>(good.begin() + boundary(from), good.begin() + boundary(to));
  };
  const std::size_t half = good.size() / 2, end = good.size();
  // A key of no known kind.
  const auto badKey = [&](const Key& key) { return changed(key, 4, 0x05); };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"pieces apart",
       concat({slice(0, half), undecodable(500'000, 13), slice(half, end), undecodable(500'001, 14)}),
       "typeId: 13"},
      {"parts apart in one piece",
       concat({slice(0, half), undecodable(500'000, 13), slice(half, half + 40'000), undecodable(500'001, 14),
               slice(half + 40'000, end)}),
       "typeId: 13"},
      {"the first replaced",
       concat({slice(0, half), undecodable(500'000, 13), slice(half, end), undecodable(500'001, 14),
               frameBytes(500'000, 1)}),
       "typeId: 14"},
      {"a key before a value",
       concat({slice(0, half), badKey(7), slice(half, end), undecodable(500'001, 14)}),
       "Unsupported key type"},
  };
  // The live entries of a box in key order.
  const auto entriesOf = [](Box<Value>& box) {
    std::vector<std::pair<Key, Value>> entries;
    const Keystore& keystore = box.core()->keystore();
    for (const auto& entry : keystore.entries())
      entries.emplace_back(entry.key().toKey(), keystore.valueOf(entry));
    return entries;
  };
  // A frame failing its CRC in a later part of a piece, a length no frame can
  // have in a later piece, and a torn last frame: the good frames on both
  // sides stay, what lies between is kept aside, and a reopen reads the same.
  const auto cut = static_cast<std::size_t>(boundary(half + 40'000));
  const std::size_t cutLength = le::load32(good.data() + cut);
  auto damaged = good;
  damaged[cut + 6] ^= 0x55;
  const std::vector<std::uint8_t> junk = {3, 0, 0, 0, 9, 9, 9, 9, 9, 9};
  auto tornFrame = frameBytes(1, "torn");
  tornFrame.resize(tornFrame.size() - 3);
  struct Damage {
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> without;  // the file without what is damaged
    std::vector<std::uint8_t> kept;
  } damages[] = {
      {"crc", damaged, concat({slice(0, cut), slice(cut + cutLength, end)}),
       std::vector<std::uint8_t>(damaged.begin() + static_cast<std::ptrdiff_t>(cut),
                                 damaged.begin() + static_cast<std::ptrdiff_t>(cut + cutLength))},
      {"badlength", concat({slice(0, half), junk, slice(half, end)}), good, junk},
      {"torn", concat({good, tornFrame}), good, tornFrame},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    writeFile(home.file(std::string(d.name) + "-ref.vorn"), d.without);
    auto reference = open(std::string(d.name) + "-ref");
    writeFile(home.file(std::string(d.name) + ".vorn"), d.file);
    {
      ConsoleCapture console;
      auto box = open(d.name);
      EXPECT_EQ(entriesOf(box), entriesOf(reference));
      EXPECT_EQ(home.salvageCopies(std::string(d.name) + ".vorn"),
                std::vector<std::vector<std::uint8_t>>{d.kept});
      EXPECT_EQ(console.lines.size(), 2u);
      await(box.close());
    }
    ConsoleCapture console;
    auto again = open(d.name);
    EXPECT_EQ(entriesOf(again), entriesOf(reference));
    EXPECT_TRUE(console.lines.empty());
    await(again.close());
    await(reference.close());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(home.file("bad.vorn"), c.bytes);
    const std::string error = errorOf(store->openBox<Value>("bad"));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_FALSE(store->isBoxOpen("bad"));
    executor->drain();  // the failed box's close
    EXPECT_FALSE(exists(home.file("bad.lock")));
  }
  // Asked to, the open sets aside the frame whose key and the one whose
  // value cannot be decoded, pieces apart, and keeps the rest.
  writeFile(home.file("aside.vorn"), cases[3].bytes);
  ConsoleCapture console;
  auto aside = await(store->openBox<Value>("aside", UndecodableRecords::SetAside));
  EXPECT_EQ(aside.length(), model.size());
  EXPECT_FALSE(aside.containsKey(500'001));
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_THAT(console.lines[0],
              StartsWith("Box \"aside\": set aside 2 records that cannot be decoded; kept in " +
                         home.file("aside.vorn.bad-")));
}

TEST_F(BackendTest, SecondOpenOfALockedBoxFailsAndLeavesTheLock) {
  auto box = open("held");
  // Stands for a compaction copy the owner is writing right now.
  writeFile(home.file("held.vornc"), frameBytes(1, "copy"));
  auto executor2 = std::make_shared<ManualExecutor>();
  VornImpl other(executor2);
  other.init(home.path());
  auto second = other.openBox<Value>("held");
  executor2->drain();
  ASSERT_TRUE(second.hasError());
  try {
    second.get();
    ADD_FAILURE() << "the second open succeeded";
  } catch (const io::LockHeldError& e) {
    EXPECT_EQ(e.code().value(), EWOULDBLOCK);
    EXPECT_EQ(e.path(), home.file("held.lock"));
  }
  EXPECT_FALSE(other.isBoxOpen("held"));
  EXPECT_TRUE(exists(home.file("held.lock")));
  EXPECT_TRUE(exists(home.file("held.vornc"))) << "nobody but the owner touches its copy";
  await(box.put(1, 1));  // the first owner is undisturbed
}

TEST_F(BackendTest, FrameThatPassesItsCrcButCannotBeDecodedFailsTheOpenDistinctly) {
  const auto frame = undecodableValue(1);
  writeFile(home.file("bad.vorn"), frame);

  auto opened = store->openBox<Value>("bad");
  executor->drain();
  ASSERT_TRUE(opened.hasError());
  try {
    opened.get();
    FAIL();
  } catch (const UndecodableBoxError& e) {
    EXPECT_EQ(e.path(), home.file("bad.vorn"));
    EXPECT_NE(std::string(e.what()).find("unknown typeId: 13"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(store->isBoxOpen("bad"));
  EXPECT_FALSE(exists(home.file("bad.lock")));
  EXPECT_EQ(readFile(home.file("bad.vorn")), frame) << "nothing is cut off";
}

// Asked to, an open moves the frames whose key or latest value cannot be
// decoded to a side file of their own, keeps every other record, steps past
// damaged bytes as always, and leaves a file that opens without either.
TEST_F(BackendTest, RecordsThatCannotBeDecodedAreSetAsideOnlyWhenTheOpenAsks) {
  const auto badKey = withMatchingCrc(flipped(frameBytes(8, "k"), 4, 0x05));
  const auto damaged = flipped(frameBytes(6, "f"), 12);
  const auto file =
      concat({frameBytes(1, "a"), undecodableValue(2), frameBytes(3, "c"), badKey, frameBytes(4, "old"),
              undecodableValue(4), undecodableValue(5), frameBytes(5, "new"), damaged, frameBytes(7, "g")});
  writeFile(home.file("u.vorn"), file);
  EXPECT_NE(errorOf(store->openBox<Value>("u")).find("Unsupported key type"), std::string::npos);
  executor->drain();  // the failed box's close
  EXPECT_EQ(readFile(home.file("u.vorn")), file);

  const Contents expected{{1, Value("a")}, {3, Value("c")}, {5, Value("new")}, {7, Value("g")}};
  {
    ConsoleCapture console;
    auto box = await(store->openBox<Value>("u", UndecodableRecords::SetAside));
    EXPECT_EQ(contentsOf(box), expected);
    EXPECT_EQ(readFile(home.file("u.vorn")),
              concat({frameBytes(1, "a"), frameBytes(3, "c"), frameBytes(5, "new"), frameBytes(7, "g")}));
    EXPECT_EQ(
        home.salvageCopies("u.vorn", "bad"),
        std::vector<std::vector<std::uint8_t>>{concat({undecodableValue(2), badKey, undecodableValue(4)})});
    EXPECT_EQ(home.salvageCopies("u.vorn"), std::vector<std::vector<std::uint8_t>>{damaged});
    ASSERT_EQ(console.lines.size(), 3u);
    EXPECT_EQ(console.lines[0], "Recovering corrupted box.");
    EXPECT_THAT(console.lines[1], StartsWith("Box \"u\": skipped 19 damaged bytes at offset "));
    EXPECT_THAT(console.lines[2],
                StartsWith("Box \"u\": set aside 3 records that cannot be decoded; kept in " +
                           home.file("u.vorn.bad-")));
    await(box.close());
  }
  ConsoleCapture console;
  auto again = open("u");
  EXPECT_EQ(contentsOf(again), expected);
  EXPECT_TRUE(console.lines.empty());
}

TEST_F(BackendTest, OpenNeedsAHomeFolderAndAFileSafeName) {
  VornImpl bare(executor);
  auto noHome = bare.openBox<Value>("x");
  EXPECT_EQ(errorOf(noHome), "VornError: You need to initialize Vorn or provide a path to store the box.");
  for (const char* name : {"../up", "a/b", "", ".hidden", "sp ace"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(errorOf(store->openBox<Value>(name)).find("cannot be used as a file name"), std::string::npos);
  }
}

// Faults of the file layer during appends.
class BackendFaultTest : public StoreFixture {
 protected:
  void SetUp() override {
    faulty = std::make_shared<io::FaultyFileSystem>(io::posixFileSystem());
    reopenStore(faulty);
  }
  // Applies `action` to the next write of the data file.
  void nextWrite(io::FaultAction action, bool failTruncate = false) {
    auto used = std::make_shared<bool>(false);
    faulty->setHook([=](const io::FileOp& op) {
      if (op.kind == io::FileOp::Truncate && failTruncate) return io::FaultAction::fail();
      if (op.kind == io::FileOp::Write && !*used) {
        *used = true;
        return action;
      }
      return io::FaultAction::proceed();
    });
  }
  std::shared_ptr<io::FaultyFileSystem> faulty;
};

TEST_F(BackendFaultTest, FailedOrShortWriteRollsBackMemoryAndFile) {
  for (auto action : {io::FaultAction::fail(), io::FaultAction::shortWrite(5)}) {
    auto box = open("f");
    await(box.put(1, "kept"));
    auto before = readFile(home.file("f.vorn"));

    nextWrite(action);
    auto put = box.put(1, "lost");
    EXPECT_EQ(box.get(1), Value("lost")) << "visible at once";
    EXPECT_NE(errorOf(put), "(no error)");
    EXPECT_EQ(box.get(1), Value("kept"));
    EXPECT_EQ(readFile(home.file("f.vorn")), before) << "no garbage before the next append";

    await(box.put(2, "next"));
    EXPECT_EQ(readFile(home.file("f.vorn")), concat({before, frameBytes(2, "next")}));
    await(box.close());
    std::filesystem::remove(home.file("f.vorn"));
  }
}

// A crash at any step of an open that writes a damaged file anew (its side
// copy, the new file, the rename) loses nothing: the next open finds the same
// good frames and leaves the same file.
TEST_F(BackendFaultTest, ACrashAtAnyStepOfTheRepairLosesNothing) {
  const auto bad = flipped(frameBytes(2, "b"), 12);
  const auto damagedFile = concat({frameBytes(1, "a"), bad, frameBytes(3, "c"), frameBytes(1, "a2")});
  const auto repaired = concat({frameBytes(3, "c"), frameBytes(1, "a2")});
  const Contents expected{{1, Value("a2")}, {3, Value("c")}};
  const auto plant = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) std::filesystem::remove(entry);
    writeFile(home.file("r.vorn"), damagedFile);
  };
  plant();
  ConsoleCapture quiet;
  const std::size_t before = faulty->operations();
  await(store->openBox<Value>("r"));
  const std::size_t steps = faulty->operations() - before;
  ASSERT_GT(steps, 6u);
  for (std::size_t step = 0; step < steps; ++step) {
    SCOPED_TRACE("crash at step " + std::to_string(step));
    reopenStore();
    plant();
    auto seen = std::make_shared<std::size_t>(0);
    auto crashing = std::make_shared<io::FaultyFileSystem>(io::posixFileSystem(), [=](const io::FileOp& op) {
      return (*seen)++ == step ? io::FaultAction::crash(op.bytes / 2) : io::FaultAction::proceed();
    });
    reopenStore(crashing);
    EXPECT_NE(errorOf(store->openBox<Value>("r")), "(no error)");
    executor->drain();
    ASSERT_TRUE(crashing->crashed());

    reopenStore();
    auto box = open("r");
    EXPECT_EQ(contentsOf(box), expected);
    EXPECT_EQ(readFile(home.file("r.vorn")), repaired);
    EXPECT_FALSE(exists(home.file("r.vornc")));
    const auto copies = home.salvageCopies("r.vorn");
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies.back(), bad);
    for (const auto& copy : copies) {
      EXPECT_TRUE(std::equal(copy.begin(), copy.end(), bad.begin(),
                             bad.begin() + static_cast<std::ptrdiff_t>(std::min(copy.size(), bad.size()))));
    }
    await(box.close());
  }
}

TEST_F(BackendFaultTest, BoxRefusesWritesWhenAFailedWriteCannotBeCutOff) {
  auto box = open("f");
  await(box.put(1, "kept"));
  nextWrite(io::FaultAction::shortWrite(3), /*failTruncate=*/true);
  EXPECT_NE(errorOf(box.put(2, "torn")), "(no error)");
  faulty->setHook({});
  EXPECT_EQ(errorOf(box.put(3, "refused")), std::string("VornError: ") + kBoxFileUnusable);
  EXPECT_FALSE(box.containsKey(3));
  await(box.close());

  ConsoleCapture console;
  auto reopened = open("f");
  ASSERT_FALSE(console.lines.empty());
  EXPECT_EQ(console.lines[0], "Recovering corrupted box.");
  EXPECT_EQ(reopened.keys(), std::vector<Key>{1});
  await(reopened.put(4, "works again"));
}

// Many queued appends go out in several writes; a failure of a later one
// takes the earlier ones back too.
TEST_F(BackendFaultTest, FailedLaterPieceOfALargeAppendCutsBackTheWholeAppend) {
  auto box = open("f");
  await(box.put(0, "kept"));
  const auto before = readFile(home.file("f.vorn"));
  auto writes = std::make_shared<int>(0);
  faulty->setHook([writes](const io::FileOp& op) {
    if (op.kind == io::FileOp::Write && ++*writes == 2) return io::FaultAction::fail();
    return io::FaultAction::proceed();
  });
  std::vector<Future<void>> puts;
  for (int i = 1; i <= 3000; ++i) puts.push_back(box.put(i, std::string(500, 'v')));
  executor->drain();
  EXPECT_EQ(*writes, 2);
  for (const auto& put : puts) EXPECT_NE(errorOf(put), "(no error)");
  EXPECT_EQ(box.keys(), std::vector<Key>{0});
  EXPECT_EQ(readFile(home.file("f.vorn")), before);
  faulty->setHook({});
  await(box.put(1, "next"));
  EXPECT_EQ(readFile(home.file("f.vorn")), concat({before, frameBytes(1, "next")}));
}

TEST_F(BackendTest, QueuedAppendsShareOneWriteButFailAlone) {
  struct Unregistered : Record {};
  auto box = open("q");
  auto a = box.put(1, "a");
  auto bad = box.put(2, Value(std::make_shared<Unregistered>()));
  auto c = box.put(3, "c");
  EXPECT_EQ(executor->drain(), 1u) << "one write for the three";
  EXPECT_FALSE(a.hasError());
  EXPECT_TRUE(bad.hasError());
  bad.ignore();
  EXPECT_FALSE(c.hasError());
  EXPECT_EQ(box.keys(), (std::vector<Key>{1, 3}));
  EXPECT_EQ(readFile(home.file("q.vorn")), concat({frameBytes(1, "a"), frameBytes(3, "c")}));
}

// A batch larger than one write that fails to encode at its end is taken
// back from the file; the batches around it stay.
TEST_F(BackendTest, LargeBatchThatFailsToEncodeLeavesNothingBehind) {
  struct Unregistered : Record {};
  auto box = open("q");
  auto a = box.put(1, "a");
  std::vector<std::pair<Key, Value>> large;
  for (int i = 10; i < 3010; ++i) large.emplace_back(i, std::string(500, 'v'));
  large.emplace_back(5000, Value(std::make_shared<Unregistered>()));
  auto bad = box.putAll(std::move(large));
  auto c = box.put(3, "c");
  executor->drain();
  EXPECT_FALSE(a.hasError());
  EXPECT_TRUE(bad.hasError());
  bad.ignore();
  EXPECT_FALSE(c.hasError());
  EXPECT_EQ(box.keys(), (std::vector<Key>{1, 3}));
  EXPECT_EQ(readFile(home.file("q.vorn")), concat({frameBytes(1, "a"), frameBytes(3, "c")}));
}

// Integer and text keys (texts of many lengths, an empty one among them),
// with enough erasures that the kept texts are packed again on the way.
TEST(DurableIndexTest, AgreesWithAMapUnderRandomSetsAndErases) {
  DurableIndex index;
  std::map<Key, std::uint64_t, KeyLess> model;
  std::mt19937 rng(7);
  for (int step = 0; step < 60000; ++step) {
    const auto n = static_cast<std::int64_t>(rng() % 5000);
    Key key = n;
    if (step % 3 == 0) key = static_cast<std::int64_t>(rng() % 64);
    if (step % 2 == 0) key = std::string(static_cast<std::size_t>(n % 40), 't') + std::to_string(n % 3000);
    if (step % 997 == 0) key = "";
    if (rng() % 3 == 0) {
      ASSERT_EQ(index.erase(key), model.erase(key) == 1) << key;
    } else {
      ASSERT_EQ(index.set(key, static_cast<std::uint64_t>(step), 8), model.count(key) == 1) << key;
      model[key] = static_cast<std::uint64_t>(step);
    }
    if (step % 5000 == 0 || step == 59999) {
      ASSERT_EQ(index.size(), model.size());
      for (const auto& [k, offset] : model) ASSERT_TRUE(index.holds(k, offset)) << k;
      EXPECT_FALSE(index.holds(Key("absent"), 0));
    }
  }
  std::multiset<std::uint64_t> offsets, expected;
  for (const auto& ref : index.refs()) offsets.insert(*ref.offset);
  for (const auto& [key, offset] : model) expected.insert(offset);
  EXPECT_EQ(offsets, expected);
}

// Integer keys from 0 up move into arrays indexed by the key once the index
// is sized for a load; keys well past their end stay hashed until the arrays
// grow over them, and far-off keys stay hashed for good.
TEST(DurableIndexTest, KeysFromZeroUpAgreeWithAMapAsTheArraysGrow) {
  DurableIndex index;
  std::map<Key, std::uint64_t, KeyLess> model;
  const auto set = [&](const Key& key, std::uint64_t offset) {
    ASSERT_EQ(index.set(key, offset, 8), model.count(key) == 1) << key;
    model[key] = offset;
  };
  for (std::int64_t k = 0; k < 200; ++k) set(k, static_cast<std::uint64_t>(k) * 10);
  set("text", 1);
  index.reserve(1000);
  std::mt19937 rng(11);
  for (int step = 0; step < 40000; ++step) {
    Key key = static_cast<std::int64_t>(rng() % (1000 + static_cast<unsigned>(step) / 4));
    if (step % 50 == 0) key = static_cast<std::int64_t>(4'000'000'000u - rng() % 100);
    if (rng() % 4 == 0) {
      ASSERT_EQ(index.erase(key), model.erase(key) == 1) << key;
    } else {
      set(key, 100'000 + static_cast<std::uint64_t>(step));
    }
    if (step % 4000 == 0 || step == 39999) {
      ASSERT_EQ(index.size(), model.size());
      for (const auto& [k, offset] : model) {
        ASSERT_TRUE(index.holds(k, offset)) << k;
        ASSERT_FALSE(index.holds(k, offset + 1)) << k;
      }
    }
  }
  std::multiset<std::uint64_t> offsets, expected;
  for (const auto& ref : index.refs()) offsets.insert(*ref.offset);
  for (const auto& [key, offset] : model) expected.insert(offset);
  EXPECT_EQ(offsets, expected);
}

}  // namespace
}  // namespace vorn::test
