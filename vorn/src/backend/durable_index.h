#pragma once

#include "util/page_memory.h"

#include <vorn/key.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn {

// Where each live key's latest frame lies in the data file, for what has
// durably been written. Integer keys (the common case) live in a flat
// open-addressing table without a node per key; text keys in a hash map.
class DurableIndex {
 public:
  // One entry as compaction sees it: its length and its offset, in place.
  struct Ref {
    std::uint64_t* offset;
    std::uint32_t length;
  };

  void reserve(std::size_t n);
  // Both return whether the key had an entry.
  bool set(const Key& key, std::uint64_t offset, std::uint32_t length);
  bool erase(const Key& key);
  // Whether the key's entry is the frame at this offset.
  bool holds(const Key& key, std::uint64_t offset) const;
  std::size_t size() const { return _intCount + _strings.size(); }
  std::vector<Ref> refs();

 private:
  // length 0 marks a free entry: no frame is shorter than 8 bytes.
  struct IntEntry {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t key = 0;
  };
  struct Slot {
    std::uint64_t offset;
    std::uint32_t length;
  };

  std::size_t home(std::uint32_t key) const;
  // The key's entry, or a free one where it would go.
  std::size_t find(std::uint32_t key) const;
  void rehash(std::size_t buckets);

  ZeroedArray<IntEntry> _ints;  // size a power of two, at most 70% full
  std::size_t _intCount = 0;
  std::unordered_map<std::string, Slot> _strings;
};

}  // namespace vorn
