/*
 * Reads and writes the fields of a record as a count byte followed by pairs of index byte and
 * value. Fields are found by index, first in a small inline array and then in an overflow list, so
 * their order in the data does not matter. The helpers at the end check a stored type byte against
 * a C++ type and report a value of the wrong kind.
 */
#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/record_fields.h>
#include <vorn/type_registry.h>

namespace vorn {

namespace {
const Value kNull;
}

RecordFields RecordFields::read(BinaryReader& reader) {
  RecordFields fields;
  std::size_t count = reader.readByte();
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t index = reader.readByte();
    // An index that occurs twice keeps the value read last.
    fields.set(index, reader.read());
  }
  return fields;
}

const Value& RecordFields::operator[](std::uint8_t index) const {
  for (std::size_t i = 0; i < _inlineCount; ++i) {
    if (_inline[i].first == index) return _inline[i].second;
  }
  for (const auto& [i, v] : _more) {
    if (i == index) return v;
  }
  // An absent field gives a reference to this shared constant, which stays valid after the call.
  return kNull;
}

void RecordFields::set(std::uint8_t index, Value value) {
  for (std::size_t i = 0; i < _inlineCount; ++i) {
    if (_inline[i].first == index) {
      _inline[i].second = std::move(value);
      return;
    }
  }
  for (auto& [i, v] : _more) {
    if (i == index) {
      v = std::move(value);
      return;
    }
  }
  // Reached only when neither search found the index; appending without them could store it twice,
  // and lookups would then return the older value.
  if (_inlineCount < kInline) {
    _inline[_inlineCount++] = Field(index, std::move(value));
  } else {
    _more.emplace_back(index, std::move(value));
  }
}

std::size_t RecordFields::checkCount(std::size_t count) {
  if (count > 255) throw VornError("A record cannot have more than 255 fields.");
  return count;
}

void RecordFields::write(BinaryWriter& writer, const std::vector<std::pair<std::uint8_t, Value>>& fields) {
  // The count must fit one byte: 256 would be cut to 0, so checkCount throws before anything is
  // written.
  writer.writeByte(static_cast<std::uint8_t>(checkCount(fields.size())));
  for (const auto& [index, value] : fields) {
    writer.writeByte(index);
    writer.write(value);
  }
}

bool storedRecordIs(std::uint8_t typeByte, const TypeRegistry* registry, const std::type_info& type) {
  // No registry, or no adapter for the byte, counts as a mismatch and not as an error.
  const ResolvedAdapter* resolved = registry ? registry->findAdapterForTypeId(typeByte) : nullptr;
  return resolved && resolved->type == std::type_index(type);
}

void throwFieldKindError(std::uint8_t index, const std::type_info& record, const Value& value) {
  throw VornError("Field " + std::to_string(index) + " of " + demangledTypeName(record) +
                  " cannot hold a value of type " + typeName(value) + ".");
}

}  // namespace vorn
