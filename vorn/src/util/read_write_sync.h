#pragma once

#include <vorn/executor.h>
#include <vorn/future.h>

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>

namespace vorn {

// Puts the file tasks of one box in order. Appends run one after another in
// request order; an exclusive task (compaction, close) starts after every
// earlier task and holds back every later one. Lookups never read the file,
// so both kinds share one queue. A failed task never blocks the ones behind.
class ReadWriteSync {
 public:
  explicit ReadWriteSync(std::shared_ptr<Executor> executor);

  // An append whose callers learn its outcome their own way: no future is
  // made for it. What it throws goes to the unobserved-error sink.
  template <class F>
  void syncWriteNoResult(F task) {
    enqueue([task = std::move(task)]() mutable {
      try {
        task();
      } catch (...) {
        reportUnobserved(std::current_exception());
      }
    });
  }
  template <class F>
  auto syncReadWrite(F task) {
    return schedule(std::move(task));
  }

  // Completes once every task queued so far has ended.
  Future<void> whenIdle();
  bool idle() const;

 private:
  struct Queue;

  template <class F>
  auto schedule(F task) -> Future<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    Promise<R> promise;
    enqueue([task = std::move(task), promise]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          task();
          promise.setValue();
        } else {
          promise.setValue(task());
        }
      } catch (...) {
        promise.setError(std::current_exception());
      }
    });
    return promise.future();
  }

  void enqueue(Callback task);

  std::shared_ptr<Queue> queue_;
};

}  // namespace vorn
