#pragma once

// The service boundary of the box store: it reports misuse and damage by
// throwing, and a caller outside the services must not see that.

#include <QDebug>

#include <exception>
#include <type_traits>
#include <utility>

namespace ovk::service {

// Runs `call`, a call into the box store; a store error goes to the console
// and gives `fallback` in place of the stored value, so a failing store
// costs the stored or remembered value, never the caller.
template <typename Call, typename Result = std::invoke_result_t<Call&>>
Result fromStore(Call call, Result fallback) {
  try {
    return call();
  } catch (const std::exception& e) {
    qWarning().noquote() << "Box store:" << e.what();
    return fallback;
  }
}

// As above with nothing (an empty value) in place of the stored value.
template <typename Call>
auto fromStore(Call call) {
  using Result = std::invoke_result_t<Call&>;
  if constexpr (std::is_void_v<Result>) {
    try {
      call();
    } catch (const std::exception& e) {
      qWarning().noquote() << "Box store:" << e.what();
    }
  } else {
    return fromStore(std::move(call), Result{});
  }
}

}  // namespace ovk::service
