#pragma once

#include <vorn/key.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace vorn {

// A key, or none, in 16 bytes (a Key with its optional takes 48): an integer,
// a text of up to 15 bytes in place, or a longer text on the heap. What a
// persisted object keeps of its key.
class StoredKey {
 public:
  StoredKey() = default;
  StoredKey(const StoredKey& other) { *this = other; }
  StoredKey& operator=(const StoredKey& other) {
    if (this != &other) other ? assign(other.view()) : reset();
    return *this;
  }
  ~StoredKey() { reset(); }

  explicit operator bool() const { return _tag != kNone; }
  void assign(KeyView key);
  void reset();
  // Only while there is a key.
  KeyView view() const;
  std::optional<Key> key() const { return *this ? std::optional<Key>(view().toKey()) : std::nullopt; }

 private:
  static constexpr std::uint8_t kNone = 0, kInt = 1, kHeapText = 2, kInlineText = 16;  // + length
  static constexpr std::size_t kInlineMax = 15;
  const char* heapText() const {
    const char* text;
    std::memcpy(&text, _bytes, sizeof text);
    return text;
  }

  alignas(8) unsigned char _bytes[15] = {};  // the integer, the text, or the heap text and its length
  std::uint8_t _tag = kNone;
};
static_assert(sizeof(StoredKey) == 16);

}  // namespace vorn
