#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {

// A few threads that run the parts of one job at a time, for work that splits
// into independent parts (decoding the values of a large box file). The job
// must not throw; a part reports its failure through what it writes.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts part(i) for every i below parts and returns at once.
  void start(std::size_t parts, std::function<void(std::size_t)> part);
  // Runs parts not taken yet, then returns when every part of the started
  // job has run.
  void wait();

  // Worker threads worth starting on this machine, at most max.
  static unsigned threadsFor(unsigned max);

 private:
  void run();

  std::vector<std::thread> _threads;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _done;
  std::function<void(std::size_t)> _part;
  std::size_t _parts = 0;
  std::size_t _next = 0;  // the next part to hand out
  std::size_t _finished = 0;
  bool _stop = false;
};

}  // namespace vorn
