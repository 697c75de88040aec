#pragma once

#include "core/errors/error_model.h"

#include <utility>
#include <variant>

namespace ovk {

template <typename T>
struct Succeed {
  T value;
};

struct Failed {
  ErrorModel error;
};

// The outcome of every remote operation: Succeed with a value or Failed with
// an ErrorModel. Never thrown; callers test which one they got.
template <typename T>
class [[nodiscard]] ResultError {
 public:
  using Value = T;

  ResultError(Succeed<T> s) : _v(std::move(s)) {}  // NOLINT: implicit by design
  ResultError(Failed f) : _v(std::move(f)) {}      // NOLINT: implicit by design

  bool succeeded() const { return std::holds_alternative<Succeed<T>>(_v); }
  explicit operator bool() const { return succeeded(); }

  // Only on a Succeed / only on a Failed.
  const T& value() const& { return std::get<Succeed<T>>(_v).value; }
  T&& value() && { return std::move(std::get<Succeed<T>>(_v).value); }
  const ErrorModel& error() const { return std::get<Failed>(_v).error; }
  // The Failed itself, to hand on as another operation's result.
  Failed failed() const { return std::get<Failed>(_v); }

  const std::variant<Succeed<T>, Failed>& variant() const { return _v; }

 private:
  std::variant<Succeed<T>, Failed> _v;
};

}  // namespace ovk
