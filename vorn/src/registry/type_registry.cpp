/*
 * Stores type adapters and finds them by type byte or by the dynamic type of a record. add appends
 * each entry to _entries and puts its position into _byTypeByte, where a negative number marks a
 * free byte. Both lookups return a pointer to the stored entry, or null when nothing matches.
 */
#include "binary/type_bytes.h"

#include <vorn/type_registry.h>
#include <vorn/vorn_error.h>

#include <cstdio>

namespace vorn {

void TypeRegistry::warnUnrestrictedType() {
  std::puts(
      "Registering type adapters for dynamic type is must be avoided, otherwise all the write "
      "requests to Vorn will be handled by given adapter. Please explicitly provide adapter type "
      "on registerAdapter method to avoid this kind of issues. For example if you want to register "
      "MyTypeAdapter for MyType class you can call like this: "
      "registerAdapter<MyType>(MyTypeAdapter())");
}

void TypeRegistry::add(ResolvedAdapter entry, bool internal) {
  int typeId = entry.adapter->typeId();
  int typeByte = typeId;
  // Ids from outside are shifted by kFirstAdapterTypeByte and must be free; an internal id is the
  // type byte itself and may replace an entry. Either way the range is checked before typeByte
  // indexes the table.
  if (!internal) {
    if (typeId < 0 || typeId > kMaxAdapterTypeId) {
      throw VornError("TypeId " + std::to_string(typeId) + " not allowed.");
    }
    typeByte = typeId + kFirstAdapterTypeByte;
    if (_byTypeByte[typeByte] >= 0) {
      throw VornError("There is already a TypeAdapter for typeId " + std::to_string(typeId) + ".");
    }
  } else if (typeByte < 0 || typeByte > 255) {
    throw VornError("TypeId " + std::to_string(typeId) + " not allowed.");
  }
  entry.typeByte = static_cast<std::uint8_t>(typeByte);
  if (_byTypeByte[typeByte] >= 0) {
    // Keeping the position leaves the table valid and the search order of findAdapterForValue
    // unchanged.
    _entries[_byTypeByte[typeByte]] = std::move(entry);  // internal re-registration: in place
  } else {
    // Taken before the push, when the size equals the index the new entry will get: 3 if there are
    // three entries.
    _byTypeByte[typeByte] = static_cast<std::int16_t>(_entries.size());
    _entries.push_back(std::move(entry));
  }
}

const ResolvedAdapter* TypeRegistry::findAdapterForValue(const Record& record) const {
  std::type_index type(typeid(record));
  const ResolvedAdapter* byBase = nullptr;
  // An exact type wins wherever it stands, so the loop goes on after a base match; among base
  // matches the earliest registered one is kept.
  for (const auto& entry : _entries) {
    if (entry.type == type) return &entry;
    if (!byBase && entry.isInstance(record)) byBase = &entry;
  }
  return byBase;
}

const ResolvedAdapter* TypeRegistry::findAdapterForTypeId(std::uint8_t typeByte) const {
  int index = _byTypeByte[typeByte];
  return index < 0 ? nullptr : &_entries[index];
}

VornListPtr TypeRegistry::createVornList(std::string boxName, std::vector<Key> keys) const {
  return std::make_shared<UnresolvedVornList>(std::move(boxName), std::move(keys));
}

}  // namespace vorn
