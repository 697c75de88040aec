#pragma once

#include <vorn/frame.h>
#include <vorn/key.h>
#include <vorn/value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn {

class TypeRegistry;

// Decodes keys, typed values and frames from a byte range. Adapters receive one
// in TypeAdapter::read. Every failure throws VornError: "Not enough bytes
// available." past the end, "Malformed UTF-8 text." for bad strings, and the
// unknown-type / unsupported-key texts. Counts are checked against the bytes
// left before anything is allocated.
class BinaryReader {
 public:
  // The reader keeps a view of the bytes: they must outlive it.
  explicit BinaryReader(std::span<const std::uint8_t> bytes, const TypeRegistry* registry = nullptr);
  BinaryReader(std::vector<std::uint8_t>&&, const TypeRegistry* = nullptr) = delete;

  std::size_t position() const { return _position; }
  std::size_t availableBytes() const { return _limit - _position; }
  void skip(std::size_t count);

  std::uint8_t readByte() { return *take(1); }
  bool readBool();         // any non-zero byte is true
  std::int64_t readInt();  // 8-byte double, truncated; saturates, fails if not finite
  double readDouble();
  std::uint32_t readUint32();
  // Reads a u32 byte count first unless one is given; strict UTF-8.
  std::string readString(std::optional<std::size_t> byteCount = std::nullopt);

  // Payloads of type bytes 5 to 12.
  Bytes readByteList();
  IntList readIntList();
  DoubleList readDoubleList();
  BoolList readBoolList();
  StringList readStringList();
  List readList();
  Map readMap();
  VornListPtr readVornList();

  // One typed value.
  Value read();
  // Reads past one typed value as read() would, throwing what read() would
  // throw for it, mostly without building it (no allocation for the kinds
  // a box file usually holds). Returns its type byte.
  std::uint8_t checkValue();
  Key readKey();

  // The frame that starts at the current position, or null when the bytes from
  // here on are incomplete or fail their CRC (the position is then unchanged).
  // Errors inside a frame whose CRC matched are thrown.
  FramePtr readFrame();
  // The length of the frame at offset when it is complete and passes its CRC, else 0.
  static std::uint32_t goodFrameLength(std::span<const std::uint8_t> bytes, std::size_t offset);

  const TypeRegistry* registry() const { return _registry; }

 private:
  const std::uint8_t* take(std::size_t count) {
    if (_limit - _position < count) throwNotEnoughBytes();
    const std::uint8_t* p = _bytes.data() + _position;
    _position += count;
    return p;
  }
  [[noreturn]] static void throwNotEnoughBytes();
  std::size_t readCount(std::size_t minBytesPerElement);
  RecordPtr readRecord(std::uint8_t typeByte);

  std::span<const std::uint8_t> _bytes;
  const TypeRegistry* _registry;
  std::size_t _position = 0;
  std::size_t _limit;
  int _depth = 0;
};

}  // namespace vorn
