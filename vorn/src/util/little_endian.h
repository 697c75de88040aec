/*
 * Loads and stores 32-bit integers and doubles as little-endian bytes.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vorn::le {

static_assert(std::endian::native == std::endian::little, "doubles are copied as they lie in memory");

inline std::uint32_t load32(const std::uint8_t* p) {
  // Each byte is widened to unsigned first; as a plain int, 0x80 shifted by 24 would reach the
  // sign bit.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline double loadDouble(const std::uint8_t* p) {
  double d;
  // Copying works at any alignment, which reading through a cast pointer would not.
  std::memcpy(&d, p, 8);
  return d;
}

inline void storeDouble(std::uint8_t* p, double d) { std::memcpy(p, &d, 8); }

}  // namespace vorn::le
