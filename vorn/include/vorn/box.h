/*
 * Gives a box of untyped values a static element type: writes turn an E into a Value and hand it
 * to the shared BoxBase, reads take the Value back and convert it to a Result. The conversions are
 * chosen at compile time through BoxValueTraits, with one form for plain types, one for Value
 * itself and one for shared pointers to records. Box holds no state but the pointer to its core,
 * so copies of a Box act on the same open box. A default-constructed Box has no core, and until
 * one is assigned only isOpen() and core() may be called on it.
 */
#pragma once

#include <vorn/box_base.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace vorn {

// The class name without namespaces, as box type errors show it.
std::string shortTypeName(const std::type_info& type);

// How values of type E enter and leave a Value.
// Records (shared_ptr<T>, T derived from Record) and Value itself read as
// null when absent; plain types read as an empty optional.
template <class E>
struct BoxValueTraits {
  using Result = std::optional<E>;
  static std::string name() {
    // The bool test must come before the integral one, since std::is_integral_v<bool> is true and
    // a bool box would otherwise be named "int".
    if constexpr (std::is_same_v<E, std::string>) return "String";
    if constexpr (std::is_same_v<E, bool>) return "bool";
    if constexpr (std::is_integral_v<E>) return "int";
    if constexpr (std::is_floating_point_v<E>) return "double";
    return shortTypeName(typeid(E));
  }
  static Value toValue(E value) { return Value(std::move(value)); }
  static Result fromValue(const Value& value) {
    if constexpr (std::is_same_v<E, bool> || std::is_same_v<E, double> || std::is_same_v<E, std::string>) {
      if (auto* v = value.getIf<E>()) return *v;
    } else if constexpr (std::is_integral_v<E>) {
      // Integers of every width are looked up as std::int64_t and then narrowed without a range
      // check: a stored 300 read as std::uint8_t gives 44.
      if (auto* v = value.getIf<std::int64_t>()) return static_cast<E>(*v);
    } else {
      if (auto* v = value.getIf<E>()) return *v;
    }
    return std::nullopt;
  }
};

template <>
struct BoxValueTraits<Value> {
  using Result = Value;
  static std::string name() { return "dynamic"; }
  static Value toValue(Value value) { return value; }
  static Result fromValue(const Value& value) { return value; }
};

template <class T>
requires std::is_base_of_v<Record, T>
struct BoxValueTraits<std::shared_ptr<T>> {
  using Result = std::shared_ptr<T>;
  static std::string name() { return shortTypeName(typeid(T)); }
  static Value toValue(std::shared_ptr<T> value) { return Value(std::move(value)); }
  static Result fromValue(const Value& value) { return value.asRecord<T>(); }
};

// The type index tells apart types that share a name: int and std::int64_t are both shown as "int"
// where they are distinct types.
template <class E>
BoxValueType boxValueType() {
  return BoxValueType{std::type_index(typeid(E)), BoxValueTraits<E>::name()};
}

// An open box whose values are of type E; a thin typed face over BoxBase.
template <class E>
class Box {
 public:
  using Traits = BoxValueTraits<E>;
  using Result = typename Traits::Result;

  Box() = default;
  explicit Box(BoxPtr core) : _core(std::move(core)) {}

  const std::string& name() const { return _core->name(); }
  bool isOpen() const { return _core && _core->isOpen(); }
  const std::string& path() const { return _core->path(); }

  Result get(const Key& key) const { return Traits::fromValue(_core->get(key)); }
  bool containsKey(const Key& key) const { return _core->containsKey(key); }
  std::vector<Key> keys() const { return _core->keys(); }
  // Yields one result per entry, in key order; a value that does not convert to E stays in the
  // list as an empty result.
  std::vector<Result> values() const {
    std::vector<Result> out;
    out.reserve(_core->length());
    const Keystore& keystore = _core->keystore();
    for (const auto& entry : _core->entries()) out.push_back(Traits::fromValue(keystore.valueOf(entry)));
    return out;
  }
  std::size_t length() const { return _core->length(); }

  Future<void> put(Key key, E value) { return _core->put(std::move(key), Traits::toValue(std::move(value))); }
  // All values are converted before the core is called once, so the entries reach it as a single
  // batch.
  Future<void> putAll(std::vector<std::pair<Key, E>> entries) {
    std::vector<std::pair<Key, Value>> values;
    values.reserve(entries.size());
    for (auto& [key, value] : entries) values.emplace_back(std::move(key), Traits::toValue(std::move(value)));
    return _core->putAll(std::move(values));
  }
  Future<std::int64_t> add(E value) { return _core->add(Traits::toValue(std::move(value))); }
  Future<void> deleteAll(const std::vector<Key>& keys) { return _core->deleteAll(keys); }
  Future<void> compact() { return _core->compact(); }
  Future<void> close() { return _core->close(); }
  Future<void> flush() { return _core->flush(); }

  const BoxPtr& core() const { return _core; }

 private:
  BoxPtr _core;
};

}  // namespace vorn
