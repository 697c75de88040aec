#include "util/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vorn::utf8 {

bool isValid(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Fast path over ASCII, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if (chunk & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p == end) break;
    std::uint8_t b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int extra;
    std::uint32_t min;
    std::uint32_t cp;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = b & 0x07;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      std::uint8_t c = p[i];
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

namespace {
// In UTF-8 byte order the lead bytes 0xEE/0xEF (U+E000..U+FFFF) come before the
// four-byte lead bytes; in UTF-16 order they come after. Continuation bytes never
// take these values, so the swap is safe at any differing position.
int rank(std::uint8_t b) { return (b == 0xEE || b == 0xEF) ? b + 0x10 : b; }
}  // namespace

int compareAsUtf16(std::string_view a, std::string_view b) noexcept {
  std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  // Skip the common prefix eight bytes at a time.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    auto x = static_cast<std::uint8_t>(a[i]);
    auto y = static_cast<std::uint8_t>(b[i]);
    if (x != y) return rank(x) - rank(y);
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace vorn::utf8
