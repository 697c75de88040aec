/*
 * Runs queued tasks on the executor one at a time, in the order they were added.
 */
#include "util/read_write_sync.h"

namespace vorn {

struct ReadWriteSync::Queue : std::enable_shared_from_this<Queue> {
  std::shared_ptr<Executor> executor;
  std::deque<Callback> tasks;
  bool running = false;

  void startNext() {
    if (running || tasks.empty()) return;
    running = true;
    // The captured pointer keeps the queue alive until its tasks have run, even if the
    // ReadWriteSync is gone.
    executor->post([self = shared_from_this()] {
      auto task = std::move(self->tasks.front());
      self->tasks.pop_front();
      // An exception here would leave running set and stall the queue, so the callers of enqueue
      // wrap their tasks in a catch.
      task();
      self->running = false;
      self->startNext();
    });
  }
};

ReadWriteSync::ReadWriteSync(std::shared_ptr<Executor> executor) : queue_(std::make_shared<Queue>()) {
  queue_->executor = std::move(executor);
}

void ReadWriteSync::enqueue(Callback task) {
  queue_->tasks.push_back(std::move(task));
  queue_->startNext();
}

Future<void> ReadWriteSync::whenIdle() {
  if (idle()) return Future<void>::ready();
  return syncReadWrite([] {});
}

bool ReadWriteSync::idle() const { return !queue_->running && queue_->tasks.empty(); }

}  // namespace vorn
