#pragma once

#include <vorn/frame.h>
#include <vorn/key.h>
#include <vorn/load_arena.h>
#include <vorn/value.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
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
  // A written frame, or in a loaded entry the record its bytes decoded to
  // once read: one shared pointer's room for either, so that an entry takes
  // 32 bytes.
  class Held {
   public:
    Held() = default;
    Held(FramePtr frame) : _p(std::move(frame)) {}  // NOLINT: implicit on purpose
    static Held record(RecordPtr record) {
      Held held;
      held._p = std::move(record);
      return held;
    }
    explicit operator bool() const { return bool(_p); }
    // Only for a written frame.
    Frame* operator->() const { return static_cast<Frame*>(_p.get()); }
    FramePtr frame() const { return std::static_pointer_cast<Frame>(_p); }
    // Only in a loaded entry.
    RecordPtr record() const { return std::static_pointer_cast<Record>(_p); }
    Record* recordPointer() const { return static_cast<Record*>(_p.get()); }

   private:
    std::shared_ptr<void> _p;  // a Frame* or a Record*, as it was put in
  };

  // One live key. A value written while the box is open keeps its frame. A
  // value loaded from the file keeps only the frame's bytes (its length,
  // key and value, as in the file), a fraction of the decoded objects'
  // size; it is decoded when read. A record decoded that way is kept from
  // its first read on, so that it stays one object, as a written one does,
  // and then only the frame's length and key are kept beside it.
  struct Entry {
    Entry() = default;
    explicit Entry(FramePtr written) : frame(std::move(written)) { integer = integerOf(key()); }
    explicit Entry(const std::uint8_t* bytes) : loaded(bytes) { integer = integerOf(key()); }
    // A loaded frame whose key's integer (or kText) is known already.
    Entry(const std::uint8_t* bytes, std::int64_t knownInteger) : integer(knownInteger), loaded(bytes) {}

    // An integer key, or kText: lookups of integer keys compare it alone,
    // without reaching for the frame or the bytes.
    std::int64_t integer = kText;
    static constexpr std::int64_t kText = -1;
    // A loaded frame's bytes, owned by the keystore; once its record is
    // decoded, a copy of their length and key alone (the key stays the same,
    // so the keystore may switch them in a const index).
    mutable const std::uint8_t* loaded = nullptr;
    // The written frame (loaded is null); for a loaded entry, the record
    // once read (it changes on a read of the const index).
    mutable Held frame;

    explicit operator bool() const { return loaded || frame; }
    KeyView key() const { return loaded ? loadedKey(loaded) : KeyView(frame->key); }
    // The loaded frame's length in the file.
    std::uint32_t loadedLength() const { return load32(loaded); }
    // The key of the frame bytes at `bytes` (length, key, value). The key
    // was checked when the file was loaded: 0x00 and a u32, or 0x01, a byte
    // count and the text.
    static KeyView loadedKey(const std::uint8_t* bytes) {
      if (bytes[4] == 0x00) return KeyView(true, load32(bytes + 5), {});
      return KeyView(false, 0, std::string_view(reinterpret_cast<const char*>(bytes + 6), bytes[5]));
    }
    // <0, 0 or >0 as the entry's key is before, equal to or after key.
    int compare(KeyView key) const;
    // The same against another entry; integer keys compare without their bytes.
    int compare(const Entry& other) const;

   private:
    static std::int64_t integerOf(KeyView key) { return key.isInt ? key.integer : kText; }
    static std::uint32_t load32(const std::uint8_t* p) {
      return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
             std::uint32_t{p[3]} << 24;
    }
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

  KeyIndex() = default;
  // An index of blocks already in key order, none of them empty.
  explicit KeyIndex(std::vector<Block> sorted);

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  const_iterator begin() const { return {&_blocks, 0}; }
  const_iterator end() const { return {&_blocks, _blocks.size()}; }
  // The entry with the largest key; the index must not be empty.
  const Entry& back() const { return _blocks.back().back(); }

  // The key's entry, or null.
  const Entry* find(KeyView key) const;
  bool contains(KeyView key) const { return find(key) != nullptr; }
  // Gives the entry's key this entry; returns the one it had (empty when none).
  Entry assign(Entry entry);
  Entry assign(FramePtr frame) { return assign(Entry(std::move(frame))); }
  // Removes the key; returns its entry (empty when it had none).
  Entry erase(KeyView key);
  // Adds entries sorted by key, none of them in the index yet. A run whose
  // first key follows the last one in the index moves in whole.
  void addRun(Block&& run);
  // Whether entry's key is past the last key (so it may go at the end).
  bool follows(const Entry& entry) const;

 private:
  // The first block whose last key is not below key (size() when none is).
  std::size_t blockFor(KeyView key) const;
  // The first position in block whose key is not below key.
  static std::size_t positionIn(const Block& block, KeyView key);
  bool follows(KeyView key) const { return _size == 0 || back().compare(key) < 0; }

  std::vector<Block> _blocks;  // none empty
  std::size_t _size = 0;
};

}  // namespace vorn
