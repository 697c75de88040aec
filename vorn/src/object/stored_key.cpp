/*
 * Packs a key into raw bytes and a tag: an integer, short text in place, or pointer and length of
 * text on the heap. Text returned by view() points into this storage, so it ends with the next
 * assign() or reset().
 */
#include <vorn/stored_key.h>

namespace vorn {

void StoredKey::assign(KeyView key) {
  // Frees old heap text, so `key` must not view it.
  reset();
  if (key.isInt) {
    std::memcpy(_bytes, &key.integer, sizeof key.integer);
    _tag = kInt;
  } else if (key.text.size() <= kInlineMax) {
    std::memcpy(_bytes, key.text.data(), key.text.size());
    // The tag carries the length: five characters give kInlineText + 5.
    _tag = static_cast<std::uint8_t>(kInlineText + key.text.size());
  } else {
    char* text = new char[key.text.size()];
    std::memcpy(text, key.text.data(), key.text.size());
    const auto length = static_cast<std::uint32_t>(key.text.size());
    std::memcpy(_bytes, &text, sizeof text);
    std::memcpy(_bytes + sizeof text, &length, sizeof length);
    _tag = kHeapText;
  }
}

void StoredKey::reset() {
  if (_tag == kHeapText) delete[] heapText();
  _tag = kNone;
}

KeyView StoredKey::view() const {
  if (_tag == kInt) {
    std::int64_t integer;
    std::memcpy(&integer, _bytes, sizeof integer);
    return KeyView(true, integer, {});
  }
  if (_tag == kHeapText) {
    std::uint32_t length;
    std::memcpy(&length, _bytes + sizeof(const char*), sizeof length);
    return KeyView(false, 0, std::string_view(heapText(), length));
  }
  return KeyView(false, 0, std::string_view(reinterpret_cast<const char*>(_bytes), _tag - kInlineText));
}

}  // namespace vorn
