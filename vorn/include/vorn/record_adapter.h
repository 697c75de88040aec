#pragma once

#include <vorn/binary_reader.h>
#include <vorn/binary_writer.h>
#include <vorn/load_arena.h>
#include <vorn/record_fields.h>
#include <vorn/type_adapter.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vorn {

// One entry of a record's field table: its index and how to get and set it.
// A field without a getter is read but never written.
template <class T>
struct RecordField {
  std::uint8_t index;
  std::function<Value(const T&)> get;
  std::function<void(T&, const Value&)> set;
  // Whether set() surely takes a stored value of this type byte; without
  // it every stored record of T is checked by reading it in full.
  bool (*accepts)(std::uint8_t typeByte, const TypeRegistry* registry) = nullptr;
};

// A field bound to a data member: recordField(0, &IdTracker::userId).
template <class T, class F>
RecordField<T> recordField(std::uint8_t index, F T::*member) {
  return {index, [member](const T& r) { return FieldCodec<F>::toValue(r.*member); },
          [member, index](T& r, const Value& v) { r.*member = decodeField<F>(v, index, typeid(T)); },
          &fieldAccepts<F>};
}

// A field inherited from a base class: recordField<Derived>(0, &Base::id).
template <class T, class B, class F>
requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>) RecordField<T> recordField(std::uint8_t index,
                                                                                      F B::*member) {
  return {index, [member](const T& r) { return FieldCodec<F>::toValue(r.*member); },
          [member, index](T& r, const Value& v) { r.*member = decodeField<F>(v, index, typeid(T)); },
          &fieldAccepts<F>};
}

// A field that is read into the member but never written.
template <class T, class F>
RecordField<T> readOnlyField(std::uint8_t index, F T::*member) {
  auto field = recordField(index, member);
  field.get = nullptr;
  return field;
}

// A field through accessors: getter(const T&) -> F, setter(T&, F).
template <class F, class T, class Getter, class Setter>
RecordField<T> recordField(std::uint8_t index, Getter getter, Setter setter) {
  // A setter may refuse a value of its own accord: only a full read tells.
  return {index, [getter](const T& r) { return FieldCodec<F>::toValue(getter(r)); },
          [setter, index](T& r, const Value& v) { setter(r, decodeField<F>(v, index, typeid(T))); }};
}

// An adapter driven by a field table: writes the count of written fields, then
// each field's index and value in table order; reads them back into a new T
// (made by make, default makeLoaded<T>()), ignoring unknown indexes.
//
//   struct IdTracker : vorn::Record {
//     std::optional<std::int64_t> userId;
//     std::optional<std::string> name;
//     std::optional<std::int64_t> id;
//   };
//   registry.registerAdapter(std::make_shared<vorn::RecordAdapter<IdTracker>>(
//       9, std::vector{vorn::recordField(0, &IdTracker::userId),
//                      vorn::recordField(1, &IdTracker::name),
//                      vorn::recordField(2, &IdTracker::id)}));
//
// Field types: see FieldCodec. An empty optional is written as null; a stored
// null leaves the field empty; a value of another kind fails the read.
template <class T>
class RecordAdapter : public TypeAdapter<T> {
 public:
  RecordAdapter(
      int typeId, std::vector<RecordField<T>> fields,
      std::function<std::shared_ptr<T>()> make = [] { return makeLoaded<T>(); })
      : _typeId(typeId),
        _fields(std::move(fields)),
        _written(static_cast<std::size_t>(std::count_if(
            _fields.begin(), _fields.end(), [](const RecordField<T>& f) { return bool(f.get); }))),
        _make(std::move(make)) {}

  int typeId() const override { return _typeId; }

  std::shared_ptr<T> read(BinaryReader& reader) const override {
    RecordFields stored = RecordFields::read(reader);
    std::shared_ptr<T> record = _make();
    for (const auto& field : _fields) field.set(*record, stored[field.index]);
    return record;
  }

  // Walks the stored fields without building them; when a field's kind is
  // not surely one its member takes, reads the record in full instead, which
  // throws the error a read would.
  void checkRecord(BinaryReader& reader) const override {
    const BinaryReader start = reader;
    const std::size_t count = reader.readByte();
    std::array<std::uint8_t, 255> indexes, kinds;
    for (std::size_t i = 0; i < count; ++i) {
      indexes[i] = reader.readByte();
      kinds[i] = reader.checkValue();
    }
    for (const auto& field : _fields) {
      std::uint8_t kind = 0;
      for (std::size_t i = count; i-- > 0;) {
        if (indexes[i] == field.index) {
          kind = kinds[i];  // an index stored twice keeps its last value
          break;
        }
      }
      if (!field.accepts || !field.accepts(kind, reader.registry())) {
        reader = start;
        (void)read(reader);
        return;
      }
    }
  }

  // The same bytes as RecordFields::write, without gathering the values first.
  void write(BinaryWriter& writer, const T& record) const override {
    writer.writeByte(static_cast<std::uint8_t>(RecordFields::checkCount(_written)));
    for (const auto& field : _fields) {
      if (!field.get) continue;
      writer.writeByte(field.index);
      writer.write(field.get(record));
    }
  }

 private:
  int _typeId;
  std::vector<RecordField<T>> _fields;
  std::size_t _written;  // fields with a getter
  std::function<std::shared_ptr<T>()> _make;
};

}  // namespace vorn
