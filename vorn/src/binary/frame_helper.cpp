#include "binary/frame_helper.h"

#include "binary/binary_reader.h"
#include "box/keystore.h"

namespace vorn {

std::int64_t FrameHelper::framesFromBytes(std::span<const std::uint8_t> bytes, Keystore& keystore,
                                          const TypeRegistry* registry) {
  BinaryReader reader(bytes, registry);
  while (reader.availableBytes() > 0) {
    std::size_t offset = reader.position();
    FramePtr frame = reader.readFrame();
    if (!frame) return static_cast<std::int64_t>(offset);
    keystore.insert(frame, false);
  }
  return -1;
}

}  // namespace vorn
