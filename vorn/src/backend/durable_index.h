#pragma once

#include "util/page_memory.h"

#include <vorn/key.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Where each live key's latest frame lies in the data file, as a scan of
// the file finds it while a box loads or compacts. Integer keys (the common
// case) and text keys each live in a flat open-addressing table without a
// node per key; the texts are kept side by side in blocks. Integer keys that
// run from 0 up without many gaps, as auto-increment keys do, sit in arrays
// indexed by the key instead: 12 bytes a key rather than a hash table's 16
// at 70% load.
class DurableIndex {
 public:
  // One entry as compaction sees it: its length and its offset, in place.
  struct Ref {
    std::uint64_t* offset;
    std::uint32_t length;
  };

  void reserve(std::size_t n);
  // Loading a file of about `frames` frames, told from its first ones:
  // integer keys are taken as half live (a file whose garbage ran that high
  // still fits; more cost one growth), text keys as all live, since their
  // table reads every text again to grow.
  void reserveForLoad(std::size_t frames);
  // Room for n text keys of `bytes` bytes in all.
  void reserveTexts(std::size_t n, std::size_t bytes) {
    reserveSplit(0, n);
    _textBytes.reserve(bytes + n);
  }
  // Both return whether the key had an entry.
  bool set(const Key& key, std::uint64_t offset, std::uint32_t length);
  bool erase(const Key& key);
  // Whether the key's entry is the frame at this offset.
  bool holds(KeyView key, std::uint64_t offset) const;
  // A loaded file's frame at frameOffset, whose key is key: whether it is the
  // key's entry. After markTextFrames(), text keys need no hashing for it.
  bool isLatest(KeyView key, std::uint64_t frameOffset) const;
  // Marks where the text keys' entries lie in the first `bytes` of the file,
  // one bit per 8 bytes (no frame is shorter), until dropTextFrames().
  void markTextFrames(std::uint64_t bytes);
  void dropTextFrames() { _textFrames = {}; }
  std::size_t size() const { return _denseCount + _intCount + _textCount; }
  std::vector<Ref> refs();

 private:
  // length 0 marks a free entry: no frame is shorter than 8 bytes.
  struct IntEntry {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t key = 0;
  };
  struct TextEntry {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t text = 0;  // where in _textBytes: its byte count, then its bytes
  };

  void reserveSplit(std::size_t ints, std::size_t texts);
  std::size_t home(std::uint32_t key) const;
  // The key's entry, or a free one where it would go.
  std::size_t find(std::uint32_t key) const;
  void rehash(std::size_t buckets);

  // Text entries are found by a hash of the text; a byte of it per entry
  // (0: free) lets a probe skip most entries without reading their texts.
  static std::uint64_t hashOf(std::string_view text);
  static std::uint8_t tagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> 56) | 1; }
  std::size_t textHome(std::uint64_t hash) const { return hash & (_texts.size() - 1); }
  std::string_view textAt(const TextEntry& e) const;
  // The text's entry, or a free one where it would go.
  std::size_t findText(std::string_view text, std::uint64_t hash) const;
  // Also drops the texts of erased keys when they are most of what is kept.
  void rehashTexts(std::size_t buckets);
  std::uint32_t keepText(std::string_view text);
  bool setText(std::string_view text, std::uint64_t offset, std::uint32_t length);
  bool eraseText(std::string_view text);

  // Keys below _denseOffsets.size(); a length of 0 marks a free one.
  ZeroedArray<std::uint64_t> _denseOffsets;
  ZeroedArray<std::uint32_t> _denseLengths;
  std::size_t _denseCount = 0;
  bool _denseTried = false;  // whether the keys were looked at for it
  // Starts the arrays when the keys in the table run from 0 up; n: the
  // integer keys expected.
  void tryDense(std::size_t n);
  // Makes room for key in the arrays when the keys stay close enough.
  bool growDense(std::uint32_t key);
  bool inDense(std::uint32_t key) const { return key < _denseLengths.size(); }
  bool setHashed(std::uint32_t key, std::uint64_t offset, std::uint32_t length);
  bool eraseHashed(std::uint32_t key);

  ZeroedArray<IntEntry> _ints;    // size a power of two, at most 70% full
  std::size_t _intCount = 0;      // in _ints
  ZeroedArray<TextEntry> _texts;  // size a power of two, at most 80% full
  ZeroedArray<std::uint8_t> _tags;
  std::size_t _textCount = 0;
  PageVector<std::uint8_t> _textBytes;
  ZeroedArray<std::uint64_t> _textFrames;
  std::size_t _deadTextBytes = 0;  // of erased keys, until the texts are packed again
};

}  // namespace vorn
