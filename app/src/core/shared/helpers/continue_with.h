#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <utility>

namespace ovk {

// Awaits `task` and hands its value to `then(object, value)` only while
// `object` is still alive: how a flow continues after a request without
// touching itself once it has gone.
template <typename Object, typename T, typename Then>
void continueWith(Object* object, QCoro::Task<T> task, Then then) {
  [](QPointer<Object> self, QCoro::Task<T> pending, Then next) -> QCoro::Task<void> {
    const T value = co_await std::move(pending);
    if (self) next(*self, value);
  }(object, std::move(task), std::move(then));
}

}  // namespace ovk
