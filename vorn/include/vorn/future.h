#pragma once

#include <vorn/callback.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorn {

// Where failures that nobody looked at end up (a write nobody awaited).
using ErrorSink = std::function<void(const std::string&)>;
inline ErrorSink& unobservedErrorSink() {
  static ErrorSink sink = [](const std::string& text) { std::cerr << "vorn: " << text << '\n'; };
  return sink;
}

inline std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

inline void reportUnobserved(const std::exception_ptr& error) {
  auto& sink = unobservedErrorSink();
  if (sink) sink("unawaited operation failed: " + describe(error));
}

namespace detail {

template <class T>
struct FutureState {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  std::optional<Stored> value;
  std::exception_ptr error;
  bool done = false;
  bool observed = false;
  // Nearly every future has one waiter: it is kept without a vector.
  Callback callback;
  std::vector<Callback> moreCallbacks;

  ~FutureState() {
    if (done && error && !observed) reportUnobserved(error);
  }

  void onComplete(Callback f) {
    if (!callback) {
      callback = std::move(f);
    } else {
      moreCallbacks.push_back(std::move(f));
    }
  }

  // Runs the waiters in the order they came.
  void finish() {
    done = true;
    auto first = std::move(callback);
    auto more = std::move(moreCallbacks);
    moreCallbacks.clear();
    if (first) first();
    for (auto& f : more) f();
  }
};

}  // namespace detail

template <class T>
class Future;

// The completing side of a Future.
template <class T = void>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::FutureState<T>>()) {}

  Future<T> future() const { return Future<T>(state_); }

  template <class... Args>
  void setValue(Args&&... args) {
    if (state_->done) return;
    if constexpr (std::is_void_v<T>) {
      state_->value.emplace();
    } else {
      state_->value.emplace(std::forward<Args>(args)...);
    }
    state_->finish();
  }

  void setError(std::exception_ptr error) {
    if (state_->done) return;
    state_->error = std::move(error);
    state_->finish();
  }

  bool isDone() const { return state_->done; }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

// The result of an asynchronous store operation. It is eager: the work runs
// whether or not anybody waits. `co_await` works from any C++20 coroutine
// (QCoro tasks included); the coroutine resumes on the store's thread.
// A result dropped unread would hide a failed write, so dropping one is
// said with ignore().
template <class T = void>
class [[nodiscard]] Future {
 public:
  using State = detail::FutureState<T>;

  Future() = default;
  explicit Future(std::shared_ptr<State> state) : state_(std::move(state)) {}

  static Future ready() requires std::is_void_v<T> {
    Promise<T> p;
    p.setValue();
    return p.future();
  }
  template <class U>
  static Future ready(U&& value) requires(!std::is_void_v<T>) {
    Promise<T> p;
    p.setValue(std::forward<U>(value));
    return p.future();
  }
  static Future failed(std::exception_ptr error) {
    Promise<T> p;
    p.setError(std::move(error));
    return p.future();
  }

  bool valid() const { return state_ != nullptr; }
  bool isReady() const { return state_ && state_->done; }
  bool hasError() const { return isReady() && state_->error != nullptr; }

  // The error, or null; counts as looking at the result.
  std::exception_ptr error() const {
    if (!isReady()) return nullptr;
    state_->observed = true;
    return state_->error;
  }

  // The result of a completed future; rethrows its error.
  decltype(auto) get() const {
    if (!isReady()) throw std::logic_error("vorn::Future is not completed yet");
    state_->observed = true;
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      return static_cast<const T&>(*state_->value);
    }
  }

  // Calls f() once the future has completed (at once when it has).
  void onComplete(Callback f) const {
    if (state_->done) {
      f();
    } else {
      state_->onComplete(std::move(f));
    }
  }

  // Drops interest in the result: a failure is not reported as unobserved.
  void ignore() const { state_->observed = true; }

  bool await_ready() const noexcept { return isReady(); }
  void await_suspend(std::coroutine_handle<> handle) const {
    state_->onComplete([handle] { handle.resume(); });
  }
  decltype(auto) await_resume() const {
    if constexpr (std::is_void_v<T>) {
      get();
    } else {
      return T(get());
    }
  }

 private:
  std::shared_ptr<State> state_;
};

// Completes `promise` like `future` completes.
template <class T>
void forward(const Future<T>& future, Promise<T> promise) {
  future.onComplete([future, promise]() mutable {
    if (auto error = future.error()) {
      promise.setError(error);
    } else if constexpr (std::is_void_v<T>) {
      promise.setValue();
    } else {
      promise.setValue(future.get());
    }
  });
}

}  // namespace vorn
