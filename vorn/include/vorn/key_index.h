#pragma once

#include <vorn/frame.h>
#include <vorn/key.h>
#include <vorn/load_arena.h>

#include <cstddef>
#include <iterator>
#include <vector>

namespace vorn {

// The ordered index of an open box: every live key with its latest frame, in
// key order (integers ascending, then texts in UTF-16 order).
//
// Entries sit in sorted blocks of at most kBlockMax, not in a node each: a
// box of a million keys costs a few thousand allocations instead of a
// million, writes in key order (auto-increment keys) append to the last block
// without a search, and a run of loaded entries becomes blocks as it is.
// A lookup binary-searches the blocks' last keys, then one block.
class KeyIndex {
 public:
  struct Entry {
    Key key;
    FramePtr frame;
  };
  // Blocks made while a file loads take their memory from its arena.
  using Block = std::vector<Entry, LoadAllocator<Entry>>;
  static constexpr std::size_t kBlockMax = 128;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    const_iterator() = default;
    reference operator*() const { return (*_blocks)[_block][_at]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++_at == (*_blocks)[_block].size()) ++_block, _at = 0;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a._block == b._block && a._at == b._at;
    }

   private:
    friend class KeyIndex;
    const_iterator(const std::vector<Block>* blocks, std::size_t block) : _blocks(blocks), _block(block) {}
    const std::vector<Block>* _blocks = nullptr;
    std::size_t _block = 0;
    std::size_t _at = 0;
  };

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  const_iterator begin() const { return {&_blocks, 0}; }
  const_iterator end() const { return {&_blocks, _blocks.size()}; }
  // The entry with the largest key; the index must not be empty.
  const Entry& back() const { return _blocks.back().back(); }

  // The key's frame, or null.
  const FramePtr* find(const Key& key) const;
  bool contains(const Key& key) const { return find(key) != nullptr; }
  // Gives the key this frame; returns the frame it had, or null.
  FramePtr assign(const Key& key, FramePtr frame);
  // Removes the key; returns its frame, or null when it had none.
  FramePtr erase(const Key& key);
  // Adds entries sorted by key, none of them in the index yet. A run whose
  // first key follows the last one in the index moves in whole.
  void addRun(Block&& run);

 private:
  // The first block whose last key is not below key (size() when none is).
  std::size_t blockFor(const Key& key) const;
  // The first position in block whose key is not below key.
  static std::size_t positionIn(const Block& block, const Key& key);
  bool follows(const Key& key) const { return _size == 0 || compareKeys(back().key, key) < 0; }

  std::vector<Block> _blocks;  // none empty
  std::size_t _size = 0;
};

}  // namespace vorn
