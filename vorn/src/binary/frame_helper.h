#pragma once

#include <cstdint>
#include <span>

namespace vorn {

class Keystore;
class TypeRegistry;

class FrameHelper {
 public:
  // Inserts every good frame of a whole box file into the keystore in file
  // order, without change events. Returns -1 when every byte formed good frames,
  // else the offset of the first incomplete or damaged frame (the recovery
  // offset). A frame whose CRC matched but cannot be decoded throws.
  static std::int64_t framesFromBytes(std::span<const std::uint8_t> bytes, Keystore& keystore,
                                      const TypeRegistry* registry);
};

}  // namespace vorn
