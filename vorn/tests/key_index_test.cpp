#include "util/page_memory.h"

#include <vorn/key_index.h>
#include <vorn/load_arena.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vorn {
namespace {

FramePtr frameOf(const Key& key, std::int64_t value) { return Frame::put(key, Value(value)); }

Key randomKey(std::mt19937& random) {
  // Few enough keys that they repeat; texts of a few lengths around the
  // small-string size, so moves of long and short texts both happen.
  const int n = static_cast<int>(random() % 3000);
  if (random() % 4 != 0) return Key(n);
  return Key(std::string(static_cast<std::size_t>(n % 24), 'k') + std::to_string(n));
}

void expectSame(const KeyIndex& index, const std::map<Key, std::int64_t, KeyLess>& model) {
  ASSERT_EQ(index.size(), model.size());
  auto expected = model.begin();
  for (const auto& entry : index) {
    const Key key = entry.key().toKey();
    ASSERT_EQ(key, expected->first);
    ASSERT_EQ(entry.frame->value, Value(expected->second)) << key;
    ++expected;
  }
  for (const auto& [key, value] : model) {
    const KeyIndex::Entry* found = index.find(key);
    ASSERT_TRUE(found) << key;
    ASSERT_EQ(found->frame->value, Value(value));
  }
}

// Random assignments, erasures and runs of new keys, checked against a map
// after every step: splits, emptied blocks, runs appended whole or merged.
TEST(KeyIndexTest, BehavesAsAnOrderedMapUnderRandomChanges) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 random(seed);
    KeyIndex index;
    std::map<Key, std::int64_t, KeyLess> model;
    for (int step = 0; step < 10000; ++step) {
      const Key key = randomKey(random);
      const auto value = static_cast<std::int64_t>(step);
      switch (random() % 8) {
        case 0:
        case 1: {
          const KeyIndex::Entry removed = index.erase(key);
          const auto it = model.find(key);
          ASSERT_EQ(bool(removed), it != model.end()) << key;
          if (removed) {
            ASSERT_EQ(removed.frame->value, Value(it->second));
          }
          if (it != model.end()) model.erase(it);
          break;
        }
        case 2: {
          // A run of new keys, each step its own range: past the last key
          // (moves in whole) or before it.
          KeyIndex::Block run;
          const int first = (random() % 2 == 0 ? 10'000'000 : 3000) + step * 300;
          const auto length = static_cast<int>(random() % 200);
          for (int k = first; k < first + length; ++k) run.push_back(KeyIndex::Entry(frameOf(Key(k), value)));
          for (const auto& entry : run) model[entry.key().toKey()] = value;
          index.addRun(std::move(run));
          break;
        }
        default: {
          const KeyIndex::Entry replaced = index.assign(frameOf(key, value));
          const auto it = model.find(key);
          ASSERT_EQ(bool(replaced), it != model.end()) << key;
          model[key] = value;
        }
      }
      if (step % 500 == 0) expectSame(index, model);
    }
    expectSame(index, model);
    EXPECT_EQ(index.find(Key(999999999)), nullptr);
    EXPECT_EQ(index.find(Key("absent")), nullptr);
  }
}

TEST(KeyIndexTest, AnEmptyIndexHasNothingToFindOrErase) {
  KeyIndex index;
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.begin(), index.end());
  EXPECT_EQ(index.find(Key(0)), nullptr);
  EXPECT_FALSE(index.erase(Key("a")));
  index.addRun({});
  EXPECT_TRUE(index.empty());
}

// Objects made on loading threads stay intact after the arena is gone and
// are freed on another thread; containers grown later mix arena and heap
// memory. Run under AddressSanitizer this also shows every block is freed
// once.
TEST(LoadArenaTest, ObjectsOutliveTheArenaAndAreFreedAnywhere) {
  std::vector<std::shared_ptr<std::string>> made;
  std::vector<std::vector<Key, LoadAllocator<Key>>> runs(4);
  {
    LoadArena arena;
    std::vector<std::thread> threads;
    std::vector<std::vector<std::shared_ptr<std::string>>> perThread(4);
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        const LoadArena::Use use(arena);
        EXPECT_TRUE(LoadArena::active());
        // More than a block's worth, so blocks are retired while in use.
        for (int i = 0; i < 40000; ++i) {
          perThread[t].push_back(makeLoaded<std::string>(std::to_string(t * 100000 + i)));
        }
        runs[t].resize(100);
        for (int i = 0; i < 100; ++i) runs[t][static_cast<std::size_t>(i)] = Key(i);
        // Too large for a block: from the heap, freed the same way.
        auto large = makeLoaded<std::vector<char>>(LoadArena::kLargest * 2);
      });
    }
    for (auto& thread : threads) thread.join();
    for (auto& objects : perThread) made.insert(made.end(), objects.begin(), objects.end());
  }
  EXPECT_FALSE(LoadArena::active());
  std::thread freer([&] {
    for (std::size_t i = 0; i < made.size(); i += 2) made[i].reset();
  });
  freer.join();
  for (std::size_t i = 1; i < made.size(); i += 2) {
    const int t = static_cast<int>(i / 40000);
    ASSERT_EQ(*made[i], std::to_string(t * 100000 + static_cast<int>(i % 40000)));
  }
  // Grown outside the arena: the new buffer is heap memory, the old one goes back to its block.
  for (auto& run : runs) {
    run.resize(1000, Key(1));
    EXPECT_EQ(run[99], Key(99));
  }
  made.clear();
}

TEST(ZeroedArrayTest, SmallAndMappedArraysStartZeroedAndMove) {
  for (const std::size_t n : {std::size_t{16}, std::size_t{1} << 19}) {
    ZeroedArray<std::uint64_t> a(n);
    ASSERT_EQ(a.size(), n);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](std::uint64_t v) { return v == 0; }));
    a[n - 1] = 7;
    ZeroedArray<std::uint64_t> b = std::move(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b[n - 1], 7u);
  }
}

TEST(ZeroedArrayTest, GrowingKeepsTheElementsAndZeroesTheRest) {
  // Within the heap, from the heap to mapped pages, and mapped to larger
  // (huge) pages.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {16, 1000}, {1000, std::size_t{1} << 18}, {std::size_t{1} << 18, (std::size_t{3} << 20) + 5}};
  for (const auto& [from, to] : cases) {
    ZeroedArray<std::uint32_t> a(from);
    for (std::size_t i = 0; i < from; ++i) a[i] = static_cast<std::uint32_t>(i + 1);
    a.grow(to);
    ASSERT_EQ(a.size(), to);
    for (std::size_t i = 0; i < from; ++i) ASSERT_EQ(a[i], i + 1) << from << " to " << to;
    EXPECT_TRUE(std::all_of(a.begin() + from, a.end(), [](std::uint32_t v) { return v == 0; }));
    a[to - 1] = 9;  // the new end is writable
    a.grow(from);   // never shrinks
    EXPECT_EQ(a.size(), to);
  }
}

}  // namespace
}  // namespace vorn
