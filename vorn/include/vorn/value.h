#pragma once

#include <vorn/big_int.h>
#include <vorn/date_time.h>
#include <vorn/key.h>

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

namespace vorn {

// Base of every application record a box can hold. Records are stored by
// shared_ptr; a TypeAdapter registered for the record's class encodes it.
class Record {
 public:
  virtual ~Record() = default;
};

// A list that refers to objects kept in another box: a file holds only the
// name of that box and the keys of the objects, never copies of them. The
// persisted-object layer provides the resolving kind; the reader creates it
// through TypeRegistry::createVornList.
class VornListValue {
 public:
  virtual ~VornListValue() = default;
  virtual std::string boxName() const = 0;
  // The keys to store: those of the objects the list holds right now.
  virtual std::vector<Key> keysToWrite() const = 0;
};

// What the reader makes when nobody resolves lists: the stored name and keys.
class UnresolvedVornList : public VornListValue {
 public:
  UnresolvedVornList(std::string boxName, std::vector<Key> keys)
      : _boxName(std::move(boxName)), _keys(std::move(keys)) {}
  std::string boxName() const override { return _boxName; }
  std::vector<Key> keysToWrite() const override { return _keys; }
  const std::vector<Key>& keys() const { return _keys; }

 private:
  std::string _boxName;
  std::vector<Key> _keys;
};

class Value;
// A template only so that it may name Value before Value is complete.
template <class V>
struct MapEntryOf {
  V key;
  V value;
};
using MapEntry = MapEntryOf<Value>;

using Bytes = std::vector<std::uint8_t>;
using IntList = std::vector<std::int64_t>;
using DoubleList = std::vector<double>;
using BoolList = std::vector<bool>;
using StringList = std::vector<std::string>;
using List = std::vector<Value>;    // elements of any kind, nulls allowed
using Map = std::vector<MapEntry>;  // entries in insertion order
using RecordPtr = std::shared_ptr<Record>;
using VornListPtr = std::shared_ptr<VornListValue>;

// Every value a box can store. Integers are 64-bit in memory; the file keeps
// them as doubles, so magnitudes beyond 2^53 lose precision.
class Value {
 public:
  using Storage = std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes, IntList,
                               DoubleList, BoolList, StringList, List, Map, VornListPtr, DateTime,
                               DateTimeWithoutTZ, BigInt, RecordPtr>;

  Value() = default;
  Value(std::nullptr_t) {}  // NOLINT
  template <std::integral I>
  requires(!std::same_as<I, bool>) Value(I i) : _storage(static_cast<std::int64_t>(i)) {}  // NOLINT
  Value(bool b) : _storage(b) {}                                                           // NOLINT
  Value(double d) : _storage(d) {}                                                         // NOLINT
  Value(float f) : _storage(static_cast<double>(f)) {}                                     // NOLINT
  Value(std::string s) : _storage(std::move(s)) {}                                         // NOLINT
  Value(std::string_view s) : _storage(std::string(s)) {}                                  // NOLINT
  Value(const char* s) : _storage(std::string(s)) {}                                       // NOLINT
  Value(Bytes v) : _storage(std::move(v)) {}                                               // NOLINT
  Value(IntList v) : _storage(std::move(v)) {}                                             // NOLINT
  Value(DoubleList v) : _storage(std::move(v)) {}                                          // NOLINT
  Value(BoolList v) : _storage(std::move(v)) {}                                            // NOLINT
  Value(StringList v) : _storage(std::move(v)) {}                                          // NOLINT
  Value(List v) : _storage(std::move(v)) {}                                                // NOLINT
  Value(Map v) : _storage(std::move(v)) {}                                                 // NOLINT
  Value(DateTime v) : _storage(v) {}                                                       // NOLINT
  Value(DateTimeWithoutTZ v) : _storage(v) {}                                              // NOLINT
  Value(BigInt v) : _storage(std::move(v)) {}                                              // NOLINT
  // A null pointer becomes the null value.
  template <class T>
  requires std::derived_from<T, VornListValue> Value(std::shared_ptr<T> list) {  // NOLINT
    if (list) _storage = VornListPtr(std::move(list));
  }
  template <class T>
  requires std::derived_from<T, Record> Value(std::shared_ptr<T> record) {  // NOLINT
    if (record) _storage = RecordPtr(std::move(record));
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(_storage); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(_storage);
  }
  template <class T>
  const T& get() const {
    return std::get<T>(_storage);
  }
  template <class T>
  T& get() {
    return std::get<T>(_storage);
  }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&_storage);
  }

  // The record as T, or null when the value is no record of that class.
  template <class T>
  std::shared_ptr<T> asRecord() const {
    auto* record = std::get_if<RecordPtr>(&_storage);
    return record ? std::dynamic_pointer_cast<T>(*record) : nullptr;
  }

  const Storage& storage() const { return _storage; }

  friend bool operator==(const Value& a, const Value& b);

 private:
  Storage _storage;
};

// Records and VornLists compare by identity, everything else by content.
inline bool operator==(const MapEntry& a, const MapEntry& b) { return a.key == b.key && a.value == b.value; }
inline bool operator==(const Value& a, const Value& b) { return a._storage == b._storage; }

// A readable text for diagnostics, e.g. in Frame texts.
std::string toString(const Value& value);

// For test and log output: the toString() text.
std::ostream& operator<<(std::ostream& out, const Value& value);

// The kind or class of a value as named in error messages.
std::string typeName(const Value& value);

// The class name of a record, demangled.
std::string recordTypeName(const Record& record);

// The demangled name of a C++ type, for messages.
std::string demangledTypeName(const std::type_info& type);

}  // namespace vorn
