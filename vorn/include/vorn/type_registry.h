#pragma once

#include <vorn/key.h>
#include <vorn/type_adapter.h>
#include <vorn/value.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace vorn {

// One registry entry: the adapter, the class it was registered for and the
// type byte it is stored under.
struct ResolvedAdapter {
  std::shared_ptr<const AnyTypeAdapter> adapter;
  std::type_index type;
  bool (*isInstance)(const Record&);  // the value is a T or derives from it
  std::uint8_t typeByte;
};

// Maps stored type bytes to record adapters and picks the adapter for a value.
// The date-time and big-integer built-ins are part of the codec itself and need
// no registration.
class TypeRegistry {
 public:
  TypeRegistry() { _byTypeByte.fill(-1); }
  virtual ~TypeRegistry() = default;

  // Throws VornError "TypeId <id> not allowed." (outside 0..223) or "There is
  // already a TypeAdapter for typeId <id>."; the registry is then unchanged.
  // With internal the typeId is the stored byte itself and no limits apply.
  template <class T>
  void registerAdapter(std::shared_ptr<const TypeAdapter<T>> adapter, bool internal = false) {
    if constexpr (std::is_same_v<T, Record>) warnUnrestrictedType();
    add(ResolvedAdapter{std::move(adapter), std::type_index(typeid(T)),
                        [](const Record& r) { return dynamic_cast<const T*>(&r) != nullptr; }, 0},
        internal);
  }
  template <class A>
  requires std::is_base_of_v<AnyTypeAdapter, A>
  void registerAdapter(std::shared_ptr<A> adapter, bool internal = false) {
    using T = typename decltype(adapterClass(adapter.get()))::type;
    registerAdapter<T>(std::shared_ptr<const TypeAdapter<T>>(std::move(adapter)), internal);
  }

  // Exact class first; otherwise the first registered base class; else null.
  const ResolvedAdapter* findAdapterForValue(const Record& record) const;
  const ResolvedAdapter* findAdapterForTypeId(std::uint8_t typeByte) const;

  // Makes the in-memory form of a stored VornList. The store overrides it to
  // return lists that resolve against its boxes.
  virtual VornListPtr createVornList(std::string boxName, std::vector<Key> keys) const;

 private:
  template <class T>
  struct Tag {
    using type = T;
  };
  template <class T>
  static Tag<T> adapterClass(const TypeAdapter<T>*);

  void add(ResolvedAdapter entry, bool internal);
  static void warnUnrestrictedType();

  std::vector<ResolvedAdapter> _entries;      // registration order
  std::array<std::int16_t, 256> _byTypeByte;  // index into _entries, -1 when free
};

}  // namespace vorn
