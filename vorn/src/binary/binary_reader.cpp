/*
 * Decodes little-endian bytes back into values, keys and frames. read() takes a type byte and
 * hands over to the matching read method; lists and maps call read() again for their elements, and
 * a type byte without a case goes to an adapter from the registry. checkValue() walks the same
 * layout without keeping a value, so a change to one must be made in the other. readFrame() checks
 * length and CRC first, then narrows _limit to the frame's body while its key and value are
 * decoded. The methods share one position, so they must be called in the order the bytes were
 * written.
 */
#include "adapters/builtin_adapters.h"
#include "binary/nesting_guard.h"
#include "binary/type_bytes.h"
#include "util/little_endian.h"
#include "util/utf8.h"

#include <vorn/binary_reader.h>
#include <vorn/crc32.h>
#include <vorn/type_registry.h>
#include <vorn/vorn_error.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vorn {

namespace {

// Truncates towards zero; values beyond the 64-bit range saturate.
std::int64_t toInt64(double d) {
  // NaN would slip through both comparisons below, and casting it is undefined. Infinities are
  // refused here too instead of saturating.
  if (!std::isfinite(d)) throw VornError("Cannot convert a non-finite number to an integer.");
  // The bound is 2^63, which a double holds exactly while the largest int64 does not, hence >=
  // here: 2^63 itself becomes 9223372036854775807.
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  // -2^63 does fit an int64, so it passes this test and is cast like any other number.
  if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

}  // namespace

// The registry may be null: records then cannot be read, and a VornList comes back unresolved.
BinaryReader::BinaryReader(std::span<const std::uint8_t> bytes, const TypeRegistry* registry)
    : _bytes(bytes), _registry(registry), _limit(bytes.size()) {}

void BinaryReader::throwNotEnoughBytes() { throw VornError(errors::kNotEnoughBytes); }

void BinaryReader::skip(std::size_t count) { take(count); }

// Reads an element count and refuses it when the bytes left cannot hold that many. With 16 bytes
// left and 8 per element, a count of 3 exceeds 16 / 8 = 2 and throws. A minimum of 0 turns the
// check off.
std::size_t BinaryReader::readCount(std::size_t minBytesPerElement) {
  std::size_t count = readUint32();
  // Each element needs at least this many bytes, so a count beyond the bytes
  // left is damage; refusing it here avoids a huge allocation.
  if (minBytesPerElement > 0 && count > availableBytes() / minBytesPerElement) {
    throw VornError(errors::kNotEnoughBytes);
  }
  return count;
}

bool BinaryReader::readBool() { return readByte() != 0; }

// Integers are stored as doubles, so a fraction is cut off and a non-finite number throws.
std::int64_t BinaryReader::readInt() { return toInt64(readDouble()); }

double BinaryReader::readDouble() { return le::loadDouble(take(8)); }

std::uint32_t BinaryReader::readUint32() { return le::load32(take(4)); }

// Without byteCount the length is read first as a uint32. readKey() passes its own, because a
// key's length is a single byte. The text is validated before it is copied.
std::string BinaryReader::readString(std::optional<std::size_t> byteCount) {
  std::size_t count = byteCount ? *byteCount : readUint32();
  const auto* p = reinterpret_cast<const char*>(take(count));
  std::string_view text(p, count);
  if (!utf8::isValid(text)) throw VornError(errors::kMalformedUtf8);
  return std::string(text);
}

Bytes BinaryReader::readByteList() {
  std::size_t count = readCount(1);
  const std::uint8_t* p = take(count);
  return Bytes(p, p + count);
}

IntList BinaryReader::readIntList() {
  std::size_t count = readCount(8);
  // The product cannot overflow, since readCount(8) has bounded count by the bytes left divided by
  // 8.
  const std::uint8_t* p = take(count * 8);
  IntList list(count);
  for (std::size_t i = 0; i < count; ++i) list[i] = toInt64(le::loadDouble(p + i * 8));
  return list;
}

DoubleList BinaryReader::readDoubleList() {
  std::size_t count = readCount(8);
  const std::uint8_t* p = take(count * 8);
  DoubleList list(count);
  // An empty list may have a null data(), which memcpy must not be given.
  if (count) std::memcpy(list.data(), p, count * 8);
  return list;
}

BoolList BinaryReader::readBoolList() {
  std::size_t count = readCount(1);
  const std::uint8_t* p = take(count);
  BoolList list(count);
  for (std::size_t i = 0; i < count; ++i) list[i] = p[i] != 0;
  return list;
}

StringList BinaryReader::readStringList() {
  // Even an empty string takes 4 bytes, its own byte count.
  std::size_t count = readCount(4);
  StringList list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(readString());
  return list;
}

List BinaryReader::readList() {
  // The smallest element is a lone type byte, as for null.
  std::size_t count = readCount(1);
  List list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(read());
  return list;
}

Map BinaryReader::readMap() {
  std::size_t count = readCount(2);
  Map map;
  map.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Key and value are read in separate statements in the order writeMap() stores them. No check
    // for a repeated key is made here.
    Value key = read();
    Value value = read();
    map.push_back(MapEntry{std::move(key), std::move(value)});
  }
  return map;
}

VornListPtr BinaryReader::readVornList() {
  // The count cannot be checked against the bytes left yet, because the name stands between it and
  // the keys.
  std::size_t count = readUint32();
  std::size_t nameLength = readByte();
  const std::uint8_t* p = take(nameLength);
  // One character per byte.
  std::string name;
  for (std::size_t i = 0; i < nameLength; ++i) {
    std::uint8_t c = p[i];
    if (c < 0x80) {
      name.push_back(static_cast<char>(c));
    } else {
      // A byte from 0x80 up becomes a two-byte UTF-8 sequence: 0xE9 gives 0xC3 0xA9.
      // writeVornList() does the reverse.
      name.push_back(static_cast<char>(0xC0 | (c >> 6)));
      name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  // Must come before the reserve below, so that a damaged count cannot ask for a huge allocation.
  if (count > availableBytes() / 2) throw VornError(errors::kNotEnoughBytes);  // a key is >= 2 bytes
  std::vector<Key> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) keys.push_back(readKey());
  if (_registry) return _registry->createVornList(std::move(name), std::move(keys));
  return std::make_shared<UnresolvedVornList>(std::move(name), std::move(keys));
}

// The type byte has already been consumed by the caller, so the adapter starts at the record's
// first own byte.
RecordPtr BinaryReader::readRecord(std::uint8_t typeByte) {
  const ResolvedAdapter* resolved = _registry ? _registry->findAdapterForTypeId(typeByte) : nullptr;
  if (!resolved) {
    throw VornError("Cannot read, unknown typeId: " + std::to_string(typeByte) +
                    ". Did you forget to register an adapter?");
  }
  return resolved->adapter->readRecord(*this);
}

Value BinaryReader::read() {
  // The guard lives until the value is complete, so it also spans the nested read() calls made by
  // lists, maps and adapters.
  NestingGuard guard(_depth);
  std::uint8_t typeByte = readByte();
  // There is no default case: a type byte not listed drops out of the switch and is tried as a
  // record.
  switch (static_cast<TypeByte>(typeByte)) {
    case TypeByte::Null:
      return Value();
    case TypeByte::Int:
      return Value(readInt());
    case TypeByte::Double:
      return Value(readDouble());
    case TypeByte::Bool:
      return Value(readBool());
    case TypeByte::String:
      return Value(readString());
    case TypeByte::ByteList:
      return Value(readByteList());
    case TypeByte::IntList:
      return Value(readIntList());
    case TypeByte::DoubleList:
      return Value(readDoubleList());
    case TypeByte::BoolList:
      return Value(readBoolList());
    case TypeByte::StringList:
      return Value(readStringList());
    case TypeByte::List:
      return Value(readList());
    case TypeByte::Map:
      return Value(readMap());
    case TypeByte::VornList:
      return Value(readVornList());
    case TypeByte::DateTimeWithoutTZ:
      return Value(builtin::readDateTimeWithoutTZ(*this));
    case TypeByte::BigInt:
      return Value(builtin::readBigInt(*this));
    case TypeByte::DateTime:
      return Value(builtin::readDateTime(*this));
  }
  return Value(readRecord(typeByte));
}

// Steps over one value and throws if it cannot be decoded, returning its type byte. Strings and
// plain lists are checked in place without being copied.
std::uint8_t BinaryReader::checkValue() {
  NestingGuard guard(_depth);
  const std::uint8_t typeByte = readByte();
  // The same checks as readString(), but no string is built.
  const auto checkString = [this] {
    const std::size_t count = readUint32();
    const auto* p = reinterpret_cast<const char*>(take(count));
    if (!utf8::isValid(std::string_view(p, count))) throw VornError(errors::kMalformedUtf8);
  };
  switch (static_cast<TypeByte>(typeByte)) {
    case TypeByte::Null:
      break;
    // The number is converted and dropped because a non-finite one must throw, as it does in
    // read(). A double accepts any 8 bytes and is only stepped over.
    case TypeByte::Int:
      (void)readInt();
      break;
    case TypeByte::Double:
      take(8);
      break;
    case TypeByte::Bool:
      take(1);
      break;
    case TypeByte::String:
      checkString();
      break;
    case TypeByte::ByteList:
    case TypeByte::BoolList:
      take(readCount(1));
      break;
    case TypeByte::IntList: {
      const std::size_t count = readCount(8);
      const std::uint8_t* p = take(count * 8);
      // Called only for its exception on a non-finite element.
      for (std::size_t i = 0; i < count; ++i) (void)toInt64(le::loadDouble(p + i * 8));
      break;
    }
    case TypeByte::DoubleList:
      take(readCount(8) * 8);
      break;
    case TypeByte::StringList: {
      const std::size_t count = readCount(4);
      for (std::size_t i = 0; i < count; ++i) checkString();
      break;
    }
    case TypeByte::List: {
      const std::size_t count = readCount(1);
      for (std::size_t i = 0; i < count; ++i) checkValue();
      break;
    }
    case TypeByte::Map: {
      const std::size_t count = readCount(2);
      // Keys and values alternate, so 3 entries are 6 values. readCount(2) keeps the doubled count
      // within the bytes left.
      for (std::size_t i = 0; i < 2 * count; ++i) checkValue();
      break;
    }
    case TypeByte::VornList:
      (void)readVornList();
      break;
    case TypeByte::DateTimeWithoutTZ:
      (void)builtin::readDateTimeWithoutTZ(*this);
      break;
    case TypeByte::BigInt:
      (void)builtin::readBigInt(*this);
      break;
    case TypeByte::DateTime:
      (void)builtin::readDateTime(*this);
      break;
    // No length is stored with a record, so only its adapter can tell where it ends.
    default: {
      const ResolvedAdapter* resolved = _registry ? _registry->findAdapterForTypeId(typeByte) : nullptr;
      if (resolved) {
        resolved->adapter->checkRecord(*this);
      } else {
        (void)readRecord(typeByte);  // throws the unknown-type error
      }
    }
  }
  return typeByte;
}

// A kind byte comes first: 0x00 is followed by a uint32, 0x01 by a length byte and the text. The
// bytes 01 02 61 62 give the key "ab".
Key BinaryReader::readKey() {
  std::uint8_t kind = readByte();
  if (kind == 0x00) return Key(readUint32());
  if (kind == 0x01) {
    std::size_t length = readByte();
    return Key(readString(length));
  }
  throw VornError(errors::kUnsupportedKeyType);
}

// Returns the length of the frame at offset, counting its own length field and CRC, or 0 if the
// frame is incomplete or damaged. The offset must not lie beyond the end, or the subtraction
// wraps.
std::uint32_t BinaryReader::goodFrameLength(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (bytes.size() - offset < 4) return 0;
  std::uint32_t length = le::load32(bytes.data() + offset);
  // Testing for 8 first keeps length - 4 from wrapping. A frame of 13 bytes with only 12 left
  // fails the second test, as 12 - 4 = 8 is less than 9.
  if (length < 8 || bytes.size() - offset - 4 < length - 4) return 0;
  std::uint32_t stored = le::load32(bytes.data() + offset + length - 4);
  // The CRC covers the length field and the body, everything but itself.
  if (Crc32::compute(bytes.subspan(offset, length - 4)) != stored) return 0;
  return length;
}

// Returns null without moving the position when no good frame starts here. A good frame whose key
// or value cannot be decoded throws instead.
FramePtr BinaryReader::readFrame() {
  std::size_t offset = _position;
  std::uint32_t length = goodFrameLength(_bytes.first(_limit), offset);
  if (length == 0) return nullptr;

  std::size_t savedLimit = _limit;
  std::size_t bodyEnd = offset + length - 4;
  _position = offset + 4;
  // Leaves the CRC outside the limit, so reaching the limit right after the key means that no
  // value follows: the frame is a deletion.
  _limit = bodyEnd;
  auto frame = std::make_shared<Frame>();
  try {
    frame->key = readKey();
    if (_position == _limit) {
      frame->deleted = true;
    } else {
      frame->value = read();
    }
  } catch (...) {
    // The limit must be put back here too, or later reads would stay confined to this frame.
    _limit = savedLimit;
    throw;
  }
  // Bytes the value left unread are skipped.
  _limit = savedLimit;
  // Steps over the 4 CRC bytes behind the body.
  _position = bodyEnd + 4;
  frame->length = length;
  frame->offset = static_cast<std::int64_t>(offset);
  return frame;
}

}  // namespace vorn
