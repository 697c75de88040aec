#pragma once

#include <memory>

namespace ovk {

// An optional nested record kept on the heap, so records may nest each other
// (a user holds a student that holds a user). Copies share the immutable
// record; replace it with `set` to change it.
template <typename T>
class Indirect {
 public:
  Indirect() = default;
  Indirect(T value) : _value(std::make_shared<const T>(std::move(value))) {}  // NOLINT: like optional

  explicit operator bool() const { return _value != nullptr; }
  bool has_value() const { return _value != nullptr; }
  const T& operator*() const { return *_value; }
  const T* operator->() const { return _value.get(); }
  const T* get() const { return _value.get(); }

  void set(T value) { _value = std::make_shared<const T>(std::move(value)); }
  void reset() { _value.reset(); }

 private:
  std::shared_ptr<const T> _value;
};

}  // namespace ovk
