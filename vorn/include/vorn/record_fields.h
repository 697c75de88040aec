#pragma once

#include <vorn/date_time.h>
#include <vorn/value.h>
#include <vorn/vorn_error.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vorn {

class BinaryReader;
class BinaryWriter;
class TypeRegistry;

// The stored fields of one record: a count byte, then per field its index byte
// and its typed value. Unknown indexes are simply never asked for; a missing
// one reads as null; an index stored twice keeps its last value.
class RecordFields {
 public:
  static RecordFields read(BinaryReader& reader);

  const Value& operator[](std::uint8_t index) const;
  void set(std::uint8_t index, Value value);
  std::size_t size() const { return _inlineCount + _more.size(); }

  // The field count as stored; more than 255 fields is a VornError.
  static std::size_t checkCount(std::size_t count);
  // Writes the count byte and the pairs in the order given.
  static void write(BinaryWriter& writer, const std::vector<std::pair<std::uint8_t, Value>>& fields);

 private:
  using Field = std::pair<std::uint8_t, Value>;
  // Records rarely have many fields: the first ones are kept without an
  // allocation, as every stored record is read through here.
  static constexpr std::size_t kInline = 8;
  std::array<Field, kInline> _inline;
  std::size_t _inlineCount = 0;
  std::vector<Field> _more;
};

// Type bytes of stored values, for the kind checks below.
namespace stored {
inline constexpr std::uint8_t kNull = 0, kInt = 1, kDouble = 2, kBool = 3, kString = 4,
                              kDateTimeWithoutTZ = 16, kDateTime = 18;
}

// Whether a stored value with this type byte is a record of exactly the class type.
bool storedRecordIs(std::uint8_t typeByte, const TypeRegistry* registry, const std::type_info& type);

[[noreturn]] void throwFieldKindError(std::uint8_t index, const std::type_info& record, const Value& value);

// How a C++ field type maps to a stored value. Supported: integers, bool,
// double, std::string, DateTime, records by shared_ptr, lists of records by
// std::vector<shared_ptr>, std::optional of any of these, and vorn::Value.
// A stored null leaves the field empty (default value or nullopt); a value of
// another kind is a VornError.
template <class F, class = void>
struct FieldCodec;

template <>
struct FieldCodec<Value> {
  static bool accepts(std::uint8_t, const TypeRegistry*) { return true; }
  static Value toValue(const Value& v) { return v; }
  static std::optional<Value> fromValue(const Value& v) { return v; }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static bool accepts(std::uint8_t typeByte, const TypeRegistry*) { return typeByte == stored::kInt; }
  static Value toValue(I v) { return Value(v); }
  static std::optional<I> fromValue(const Value& v) {
    if (auto* i = v.getIf<std::int64_t>()) return static_cast<I>(*i);
    return std::nullopt;
  }
};

// Kinds stored as exactly one Value alternative, under one type byte.
template <class T, std::uint8_t kTypeByte>
struct ExactKindCodec {
  static bool accepts(std::uint8_t typeByte, const TypeRegistry*) { return typeByte == kTypeByte; }
  static Value toValue(const T& v) { return Value(v); }
  static std::optional<T> fromValue(const Value& v) {
    if (auto* x = v.getIf<T>()) return *x;
    return std::nullopt;
  }
};

template <>
struct FieldCodec<bool> : ExactKindCodec<bool, stored::kBool> {};
template <>
struct FieldCodec<double> : ExactKindCodec<double, stored::kDouble> {};
template <>
struct FieldCodec<std::string> : ExactKindCodec<std::string, stored::kString> {};

template <>
struct FieldCodec<DateTime> {
  static bool accepts(std::uint8_t typeByte, const TypeRegistry*) {
    return typeByte == stored::kDateTime || typeByte == stored::kDateTimeWithoutTZ;
  }
  static Value toValue(const DateTime& v) { return Value(v); }
  static std::optional<DateTime> fromValue(const Value& v) {
    if (auto* d = v.getIf<DateTime>()) return *d;
    if (auto* d = v.getIf<DateTimeWithoutTZ>()) return d->toDateTime();
    return std::nullopt;
  }
};

template <class R>
struct FieldCodec<std::shared_ptr<R>, std::enable_if_t<std::is_base_of_v<Record, R>>> {
  // A record of another class may still derive from R: only a full read tells.
  static bool accepts(std::uint8_t typeByte, const TypeRegistry* registry) {
    return storedRecordIs(typeByte, registry, typeid(R));
  }
  static Value toValue(const std::shared_ptr<R>& v) { return Value(v); }
  static std::optional<std::shared_ptr<R>> fromValue(const Value& v) {
    if (auto r = v.asRecord<R>()) return r;
    return std::nullopt;
  }
};

template <class R>
struct FieldCodec<std::vector<std::shared_ptr<R>>, std::enable_if_t<std::is_base_of_v<Record, R>>> {
  static Value toValue(const std::vector<std::shared_ptr<R>>& v) {
    List list;
    list.reserve(v.size());
    for (const auto& r : v) list.emplace_back(r);
    return Value(std::move(list));
  }
  static std::optional<std::vector<std::shared_ptr<R>>> fromValue(const Value& v) {
    auto* list = v.getIf<List>();
    if (!list) return std::nullopt;
    std::vector<std::shared_ptr<R>> out;
    out.reserve(list->size());
    for (const auto& e : *list) {
      auto r = e.asRecord<R>();
      if (!r) return std::nullopt;  // every element must be a record of the class
      out.push_back(std::move(r));
    }
    return out;
  }
};

template <class F>
struct FieldCodec<std::optional<F>> {
  static bool accepts(std::uint8_t typeByte, const TypeRegistry* registry) requires requires {
    FieldCodec<F>::accepts(typeByte, registry);
  }
  { return FieldCodec<F>::accepts(typeByte, registry); }
  static Value toValue(const std::optional<F>& v) { return v ? FieldCodec<F>::toValue(*v) : Value(); }
  static std::optional<std::optional<F>> fromValue(const Value& v) {
    auto inner = FieldCodec<F>::fromValue(v);
    if (!inner) return std::nullopt;
    return std::optional<F>(std::move(*inner));
  }
};

// True when a stored value of this type byte surely decodes into F; false
// when it does not or only a full read can tell (a codec without accepts()).
template <class F>
bool fieldAccepts(std::uint8_t typeByte, const TypeRegistry* registry) {
  if (typeByte == stored::kNull) return true;  // leaves the field empty
  if constexpr (requires { FieldCodec<F>::accepts(typeByte, registry); }) {
    return FieldCodec<F>::accepts(typeByte, registry);
  } else {
    return false;
  }
}

// Decodes a stored field into F: null gives F{}, another kind throws.
template <class F>
F decodeField(const Value& value, std::uint8_t index, const std::type_info& record) {
  if (value.isNull()) return F{};
  auto decoded = FieldCodec<F>::fromValue(value);
  if (!decoded) throwFieldKindError(index, record, value);
  return std::move(*decoded);
}

}  // namespace vorn
