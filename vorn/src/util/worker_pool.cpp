#include "util/worker_pool.h"

#include "io/system_cores.h"

#include <algorithm>

namespace vorn {

WorkerPool::WorkerPool(unsigned threads) {
  _threads.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) _threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  for (auto& thread : _threads) thread.join();
}

unsigned WorkerPool::threadsFor(unsigned max) {
  const unsigned cores = io::usableCores();
  return std::min(max, cores - 1);
}

void WorkerPool::start(std::size_t parts, std::function<void(std::size_t)> part) {
  {
    std::lock_guard lock(_mutex);
    _part = std::move(part);
    _parts = parts;
    _next = 0;
    _finished = 0;
  }
  _wake.notify_all();
}

void WorkerPool::wait() {
  std::unique_lock lock(_mutex);
  // The waiting thread takes parts too; without workers it runs them all.
  while (_next < _parts) {
    const std::size_t i = _next++;
    lock.unlock();
    _part(i);
    lock.lock();
    ++_finished;
  }
  _done.wait(lock, [this] { return _finished == _parts; });
}

// Parts are handed out under the lock, so a worker never runs a part of a job
// that was replaced; _part changes only once every part has returned.
void WorkerPool::run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _stop || _next < _parts; });
    if (_stop) return;
    const std::size_t i = _next++;
    lock.unlock();
    _part(i);
    lock.lock();
    if (++_finished == _parts) _done.notify_all();
  }
}

}  // namespace vorn
