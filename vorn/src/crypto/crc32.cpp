/*
 * Computes the reflected CRC-32 with sixteen lookup tables built at compile time. update() takes
 * sixteen bytes per round, then eight, then single bytes. Data may be fed in pieces by passing
 * each result to the next call, since the inversion at the start undoes the one at the end.
 */
#include "util/little_endian.h"

#include <vorn/crc32.h>

#include <array>
#include <cstring>

namespace vorn {

namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr Tables makeTables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    // t[s][i] is the effect of byte i followed by s zero bytes, so each byte of a block uses the
    // table for the number of bytes after it.
    for (std::size_t s = 1; s < 16; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  }
  return t;
}

constexpr Tables kTables = makeTables();

}  // namespace

std::uint32_t Crc32::update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const auto& t = kTables;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  std::uint32_t c = ~crc;
  // Slicing-by-16: one table lookup per byte, sixteen bytes per round.
  while (n >= 16) {
    // Only the first four bytes take in the running state; the very first has fifteen bytes after
    // it and so uses t[15].
    std::uint32_t a = le::load32(p) ^ c;
    std::uint32_t b = le::load32(p + 4);
    std::uint32_t d = le::load32(p + 8);
    std::uint32_t e = le::load32(p + 12);
    c = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
        t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^ t[7][d & 0xFF] ^
        t[6][(d >> 8) & 0xFF] ^ t[5][(d >> 16) & 0xFF] ^ t[4][d >> 24] ^ t[3][e & 0xFF] ^
        t[2][(e >> 8) & 0xFF] ^ t[1][(e >> 16) & 0xFF] ^ t[0][e >> 24];
    p += 16;
    n -= 16;
  }
  while (n >= 8) {
    std::uint32_t lo = le::load32(p) ^ c;
    std::uint32_t hi = le::load32(p + 4);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

std::uint32_t Crc32::compute(std::span<const std::uint8_t> bytes) { return update(0, bytes); }

}  // namespace vorn
