/*
 * Encodes values, keys and frames into one growing buffer, in the layout BinaryReader reads.
 * write() puts a type byte first and then visits the matching write method; lists and maps come
 * back to write() for their elements. The write methods get their room from reserve(), and grow()
 * replaces the whole buffer, so a pointer into it must be used before anything more is written.
 * writeFrame() wraps a key and value with a length and a CRC, and takes everything back if a step
 * throws.
 */
#include "adapters/builtin_adapters.h"
#include "binary/nesting_guard.h"
#include "binary/type_bytes.h"
#include "util/little_endian.h"
#include "util/utf8.h"

#include <vorn/binary_writer.h>
#include <vorn/crc32.h>
#include <vorn/type_registry.h>
#include <vorn/vorn_error.h>

#include <bit>
#include <cstring>
#include <limits>

namespace vorn {

BinaryWriter::BinaryWriter(const TypeRegistry* registry, std::size_t initialCapacity)
    : _registry(registry),
      _buffer(std::make_unique_for_overwrite<std::uint8_t[]>(initialCapacity)),
      _capacity(initialCapacity) {}

// Makes room for needed more bytes, at least doubling what is in use. At position 100 with 20
// needed, 2 * 120 = 240 is rounded up to 256. The old buffer is replaced only after its contents
// are copied, so a failed allocation leaves it as it was.
void BinaryWriter::grow(std::size_t needed) {
  // Powers of two keep a batch's encoding amortised linear; the new room
  // is not zeroed, it is written before it is read.
  std::size_t capacity = std::bit_ceil(2 * (_position + needed));
  auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  if (_position) std::memcpy(grown.get(), _buffer.get(), _position);
  _buffer = std::move(grown);
  _capacity = capacity;
}

void BinaryWriter::writeByte(std::uint8_t byte) { *reserve(1) = byte; }

void BinaryWriter::writeBool(bool value) { writeByte(value ? 1 : 0); }

// Beyond 2^53 a double cannot hold every integer, so 9007199254740993 is stored as
// 9007199254740992.
void BinaryWriter::writeInt(std::int64_t value) { writeDouble(static_cast<double>(value)); }

void BinaryWriter::writeDouble(double value) { le::storeDouble(reserve(8), value); }

void BinaryWriter::writeUint32(std::uint32_t value) { le::store32(reserve(4), value); }

// Counts are stored in 4 bytes; without this test the cast would silently cut off a larger one.
void BinaryWriter::writeCount(std::size_t count) {
  if (count > std::numeric_limits<std::uint32_t>::max()) {
    throw VornError("Cannot write more than 4294967295 elements or bytes.");
  }
  writeUint32(static_cast<std::uint32_t>(count));
}

// The text is checked before its count is written, so a refused string adds nothing here. With
// writeByteCount false the caller must store the length itself, or the reader cannot find the end.
void BinaryWriter::writeString(std::string_view text, bool writeByteCount) {
  if (!utf8::isValid(text)) throw VornError("Cannot write a string that is not valid UTF-8.");
  if (writeByteCount) writeCount(text.size());
  // An empty view may have a null data(), which memcpy must not be given.
  if (!text.empty()) std::memcpy(reserve(text.size()), text.data(), text.size());
}

void BinaryWriter::writeByteList(std::span<const std::uint8_t> bytes) {
  writeCount(bytes.size());
  if (!bytes.empty()) std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
}

void BinaryWriter::writeIntList(std::span<const std::int64_t> list) {
  writeCount(list.size());
  // Room for the whole list is taken at once, and p walks through it; nothing else may be written
  // until the loop ends.
  std::uint8_t* p = reserve(list.size() * 8);
  for (std::int64_t i : list) {
    le::storeDouble(p, static_cast<double>(i));
    p += 8;
  }
}

void BinaryWriter::writeDoubleList(std::span<const double> list) {
  writeCount(list.size());
  if (!list.empty()) std::memcpy(reserve(list.size() * 8), list.data(), list.size() * 8);
}

void BinaryWriter::writeBoolList(const BoolList& list) {
  writeCount(list.size());
  std::uint8_t* p = reserve(list.size());
  for (bool b : list) *p++ = b ? 1 : 0;
}

void BinaryWriter::writeStringList(const StringList& list) {
  writeCount(list.size());
  for (const auto& s : list) writeString(s);
}

void BinaryWriter::writeList(const List& list) {
  writeCount(list.size());
  for (const auto& v : list) write(v);
}

void BinaryWriter::writeMap(const Map& map) {
  writeCount(map.size());
  for (const auto& e : map) {
    write(e.key);
    write(e.value);
  }
}

// The layout is key count, name length, name, keys. The name is converted and checked before the
// first of these is written, so a refused name leaves no partial list body.
void BinaryWriter::writeVornList(const VornListValue& list) {
  std::vector<Key> keys = list.keysToWrite();
  // The name is stored one byte per character, so only U+0000..U+00FF fit
  // (what the reader gives back for any stored name).
  std::string name = list.boxName();
  std::vector<std::uint8_t> chars;
  // Checking the whole name first lets the loop take the byte after 0xC2 or 0xC3 as a continuation
  // byte without a test of its own.
  bool fits = utf8::isValid(name);
  for (std::size_t i = 0; fits && i < name.size(); ++i) {
    auto b = static_cast<std::uint8_t>(name[i]);
    if (b < 0x80) {
      chars.push_back(b);
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < name.size()) {
      // Joins a two-byte sequence into one byte: 0xC3 0xA9 gives 0xC0 | 0x29 = 0xE9. The ++i
      // consumes the second byte.
      chars.push_back(static_cast<std::uint8_t>(((b & 0x03) << 6) | (name[++i] & 0x3F)));
    } else {
      // Any other lead byte starts a character above U+00FF.
      fits = false;
    }
  }
  // The limit counts characters, not UTF-8 bytes, because the length is stored in one byte: 200
  // characters of two bytes each still fit.
  if (!fits || chars.size() > 255) {
    throw VornError("The box name of a VornList must be at most 255 characters of U+0000 to U+00FF.");
  }
  writeCount(keys.size());
  writeByte(static_cast<std::uint8_t>(chars.size()));
  if (!chars.empty()) std::memcpy(reserve(chars.size()), chars.data(), chars.size());
  for (const auto& key : keys) writeKey(key);
}

// The registry decides the type byte, and it is looked up before anything is written. The reader
// finds the adapter again by that same byte.
void BinaryWriter::writeRecord(const Record& record) {
  const ResolvedAdapter* resolved = _registry ? _registry->findAdapterForValue(record) : nullptr;
  if (!resolved) {
    throw VornError("Cannot write, unknown type: " + recordTypeName(record) +
                    ". Did you forget to register an adapter?");
  }
  writeByte(resolved->typeByte);
  resolved->adapter->writeRecord(*this, record);
}

void BinaryWriter::write(const Value& value) {
  // Held until the value is complete, so it spans the nested write() calls as well.
  NestingGuard guard(_depth);
  auto type = [this](TypeByte t) { writeByte(static_cast<std::uint8_t>(t)); };
  struct Visitor {
    BinaryWriter& w;
    decltype(type)& t;
    void operator()(std::monostate) { t(TypeByte::Null); }
    // The comma operator evaluates left to right, which puts the type byte ahead of the payload
    // here and in the overloads below.
    void operator()(std::int64_t i) { t(TypeByte::Int), w.writeInt(i); }
    void operator()(double d) { t(TypeByte::Double), w.writeDouble(d); }
    void operator()(bool b) { t(TypeByte::Bool), w.writeBool(b); }
    void operator()(const std::string& s) { t(TypeByte::String), w.writeString(s); }
    void operator()(const Bytes& v) { t(TypeByte::ByteList), w.writeByteList(v); }
    void operator()(const IntList& v) { t(TypeByte::IntList), w.writeIntList(v); }
    void operator()(const DoubleList& v) { t(TypeByte::DoubleList), w.writeDoubleList(v); }
    void operator()(const BoolList& v) { t(TypeByte::BoolList), w.writeBoolList(v); }
    void operator()(const StringList& v) { t(TypeByte::StringList), w.writeStringList(v); }
    void operator()(const List& v) { t(TypeByte::List), w.writeList(v); }
    void operator()(const Map& v) { t(TypeByte::Map), w.writeMap(v); }
    // The pointer is dereferenced unchecked and must not be null; the same holds for the record
    // below.
    void operator()(const VornListPtr& v) { t(TypeByte::VornList), w.writeVornList(*v); }
    void operator()(const DateTime& v) { t(TypeByte::DateTime), builtin::writeDateTime(w, v); }
    void operator()(const DateTimeWithoutTZ& v) {
      t(TypeByte::DateTimeWithoutTZ), builtin::writeDateTimeWithoutTZ(w, v);
    }
    void operator()(const BigInt& v) { t(TypeByte::BigInt), builtin::writeBigInt(w, v); }
    // No type byte is written here, since writeRecord() takes it from the adapter found.
    void operator()(const RecordPtr& r) { w.writeRecord(*r); }
  };
  std::visit(Visitor{*this, type}, value.storage());
}

void BinaryWriter::writeKey(const Key& key) {
  // Must come first: the casts below narrow the text's size to one byte and the integer to 32 bits
  // without a check of their own.
  key.validate();
  if (key.isString()) {
    const std::string& s = key.asString();
    writeByte(0x01);
    writeByte(static_cast<std::uint8_t>(s.size()));
    if (!s.empty()) std::memcpy(reserve(s.size()), s.data(), s.size());
  } else {
    writeByte(0x00);
    writeUint32(static_cast<std::uint32_t>(key.asInt()));
  }
}

// Appends one frame and returns its length, including length field and CRC. Deleting an integer
// key takes 4 + 5 + 4 = 13 bytes. A deletion stores no value, which is how the reader recognises
// it.
std::uint32_t BinaryWriter::writeFrame(const Frame& frame) {
  std::size_t start = _position;
  try {
    // Holds the place of the length, which is known only once the key and value are written.
    reserve(4);
    writeKey(frame.key);
    if (!frame.deleted) write(frame.value);
    // The 4 added bytes are the CRC, which is not written yet.
    std::size_t length = _position - start + 4;
    if (length > std::numeric_limits<std::uint32_t>::max()) {
      throw VornError("Cannot write a frame larger than 4294967295 bytes.");
    }
    // The address is worked out anew because the buffer may have moved since the room was
    // reserved. The length must be in place before the CRC is computed, as the CRC covers it.
    le::store32(_buffer.get() + start, static_cast<std::uint32_t>(length));
    std::uint32_t crc = Crc32::compute(std::span(_buffer.get() + start, _position - start));
    writeUint32(crc);
    return static_cast<std::uint32_t>(length);
  } catch (...) {
    _position = start;  // nothing of a failed frame stays in the buffer
    throw;
  }
}

}  // namespace vorn
