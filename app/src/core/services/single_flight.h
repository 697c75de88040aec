#pragma once

#include <QCoro/QCoroTask>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// At most one run of an operation at a time: a caller that comes while one
// runs waits for it and gets the same result.
template <typename T>
class SingleFlight {
 public:
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> start) {
    if (auto running = _running) {
      Waiter waiter{running};
      co_await waiter;
      co_return T(*running->result);  // a copy: QCoro moves from a returned lvalue
    }
    auto state = std::make_shared<State>();
    _running = state;
    const T result = co_await start();
    state->result = result;
    if (_running == state) _running.reset();
    for (auto h : state->waiters) QTimer::singleShot(0, [h] { h.resume(); });
    state->waiters.clear();
    co_return result;
  }

  bool running() const { return _running != nullptr; }

 private:
  struct State {
    std::optional<T> result;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct Waiter {
    std::shared_ptr<State> state;
    bool await_ready() const { return state->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
    void await_resume() const {}
  };

  std::shared_ptr<State> _running;
};

}  // namespace ovk
