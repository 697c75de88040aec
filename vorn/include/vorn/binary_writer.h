#pragma once

#include <vorn/frame.h>
#include <vorn/key.h>
#include <vorn/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vorn {

class TypeRegistry;

// Encodes keys, typed values and frames into a growable buffer (little-endian).
// Adapters receive one in TypeAdapter::write. Every write throws VornError on a
// value that cannot be stored; writeFrame then leaves the buffer as before it.
class BinaryWriter {
 public:
  explicit BinaryWriter(const TypeRegistry* registry = nullptr, std::size_t initialCapacity = 4096);

  void writeByte(std::uint8_t byte);
  void writeBool(bool value);
  void writeInt(std::int64_t value);  // as an 8-byte double
  void writeDouble(double value);
  void writeUint32(std::uint32_t value);
  // Refuses text that is not valid UTF-8: such a frame could never be read back.
  void writeString(std::string_view text, bool writeByteCount = true);

  // Payloads of the typed lists, maps and VornLists, without the type byte.
  void writeByteList(std::span<const std::uint8_t> bytes);
  void writeIntList(std::span<const std::int64_t> list);
  void writeDoubleList(std::span<const double> list);
  void writeBoolList(const BoolList& list);
  void writeStringList(const StringList& list);
  void writeList(const List& list);
  void writeMap(const Map& map);
  void writeVornList(const VornListValue& list);

  // Type byte and payload of any storable value.
  void write(const Value& value);

  // Validates the key first (VornError for one that cannot be stored).
  void writeKey(const Key& key);

  // Appends one whole frame and returns its encoded length; the caller stores it
  // in frame.length.
  std::uint32_t writeFrame(const Frame& frame);

  std::span<const std::uint8_t> toBytes() const { return {_buffer.get(), _position}; }
  std::size_t size() const { return _position; }
  std::size_t capacity() const { return _capacity; }
  // Drops everything written after the first `size` bytes.
  void truncate(std::size_t size) { _position = std::min(size, _position); }
  const TypeRegistry* registry() const { return _registry; }

 private:
  // Inline: every value written takes this path, and it rarely grows.
  std::uint8_t* reserve(std::size_t needed) {
    if (_capacity - _position < needed) grow(needed);
    std::uint8_t* p = _buffer.get() + _position;
    _position += needed;
    return p;
  }
  void grow(std::size_t needed);
  void writeCount(std::size_t count);
  void writeRecord(const Record& record);

  const TypeRegistry* _registry;
  std::unique_ptr<std::uint8_t[]> _buffer;
  std::size_t _capacity;
  std::size_t _position = 0;
  int _depth = 0;
};

}  // namespace vorn
