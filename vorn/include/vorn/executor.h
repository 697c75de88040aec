#pragma once

#include <vorn/callback.h>

#include <cstddef>
#include <deque>

namespace vorn {

// Runs the store's jobs one at a time on the thread that owns the store.
// Jobs are queued here; the platform decides when the queue runs (wake).
class Executor {
 public:
  using Job = Callback;
  virtual ~Executor() = default;

  void post(Job job) {
    jobs_.push_back(std::move(job));
    if (jobs_.size() == 1) wake();
  }

  // Runs one queued job; false when there was none.
  bool runOne() {
    if (jobs_.empty()) return false;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
    return true;
  }

  // Runs jobs, those they post included, until the queue is empty.
  size_t drain() {
    size_t ran = 0;
    while (runOne()) ++ran;
    return ran;
  }

  // Runs jobs until done() holds or nothing is left; returns done().
  template <class Done>
  bool drainUntil(Done done) {
    while (!done()) {
      if (!runOne()) return done();
    }
    return true;
  }

  size_t pending() const { return jobs_.size(); }

 protected:
  // Called when the queue goes from empty to non-empty.
  virtual void wake() {}

 private:
  std::deque<Job> jobs_;
};

// For tests: nothing runs until the test calls runOne/drain.
class ManualExecutor final : public Executor {};

}  // namespace vorn
