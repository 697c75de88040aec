#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

namespace vorn {

// A box key: an unsigned 32-bit integer or a UTF-8 text of at most 255 bytes.
// Any integer may be passed in so that a wrong one (negative, too large) is
// refused by validate() instead of silently wrapping around.
class Key {
 public:
  static constexpr std::int64_t kMaxInt = 4294967295LL;
  static constexpr std::size_t kMaxStringBytes = 255;

  Key() : _value(std::int64_t{0}) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) Key(I value)
      : _value(toInt64(value)) {}  // NOLINT: implicit on purpose
  Key(std::string value) : _value(std::move(value)) {}
  Key(std::string_view value) : _value(std::string(value)) {}
  Key(const char* value) : _value(std::string(value)) {}

  bool isInt() const { return std::holds_alternative<std::int64_t>(_value); }
  bool isString() const { return !isInt(); }
  // Only meaningful for a key that passed validate(): then it fits 32 bits.
  std::int64_t asInt() const { return std::get<std::int64_t>(_value); }
  const std::string& asString() const { return std::get<std::string>(_value); }

  // Throws VornError when the key cannot be stored (range, length, UTF-8).
  void validate() const;
  bool isValid() const noexcept;

  // The key as text: the decimal integer or the string itself.
  std::string toString() const;

  friend bool operator==(const Key&, const Key&) = default;

 private:
  template <class I>
  static std::int64_t toInt64(I value) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
      if (value > static_cast<std::make_unsigned_t<std::int64_t>>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();  // out of range either way
      }
    }
    return static_cast<std::int64_t>(value);
  }

  std::variant<std::int64_t, std::string> _value;
};

std::ostream& operator<<(std::ostream& out, const Key& key);

// A key that borrows its text, so that keys kept as file bytes compare
// without a copy. Valid while what it borrows from lives.
struct KeyView {
  KeyView(const Key& key)  // NOLINT: implicit on purpose
      : isInt(key.isInt()),
        integer(key.isInt() ? key.asInt() : 0),
        text(key.isInt() ? std::string_view() : std::string_view(key.asString())) {}
  KeyView(bool isInt, std::int64_t integer, std::string_view text)
      : isInt(isInt), integer(integer), text(text) {}

  Key toKey() const { return isInt ? Key(integer) : Key(text); }
  friend bool operator==(const KeyView& a, const KeyView& b) {
    return a.isInt == b.isInt && (a.isInt ? a.integer == b.integer : a.text == b.text);
  }

  bool isInt;
  std::int64_t integer;
  std::string_view text;
};

// Key order of every box: integers ascending first, then texts in UTF-16
// code-unit order. Returns <0, 0 or >0.
int compareKeys(KeyView a, KeyView b) noexcept;
inline int compareKeys(const Key& a, const Key& b) noexcept { return compareKeys(KeyView(a), KeyView(b)); }

struct KeyLess {
  bool operator()(const Key& a, const Key& b) const noexcept { return compareKeys(a, b) < 0; }
};

struct KeyHash {
  std::size_t operator()(const Key& key) const noexcept {
    return key.isInt() ? std::hash<std::int64_t>{}(key.asInt())
                       : std::hash<std::string>{}(key.asString()) ^ 0x9e3779b97f4a7c15ull;
  }
};

}  // namespace vorn
