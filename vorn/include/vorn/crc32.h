#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn {

// CRC-32 of ISO-HDLC / zlib / PNG (reflected 0xEDB88320, init and final XOR
// 0xFFFFFFFF), computed sixteen bytes at a time.
class Crc32 {
 public:
  static std::uint32_t compute(std::span<const std::uint8_t> bytes);
  static std::uint32_t compute(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t length) {
    return compute(bytes.subspan(offset, length));
  }
  // Continues a running CRC: update(update(0, a), b) == compute(a + b).
  static std::uint32_t update(std::uint32_t crc, std::span<const std::uint8_t> bytes);
};

}  // namespace vorn
