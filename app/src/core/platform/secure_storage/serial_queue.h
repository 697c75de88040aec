#pragma once

#include <coroutine>
#include <deque>

namespace ovk {

// Lets coroutines on the UI thread take turns, first come first served:
//   auto turn = co_await queue.next();   // held until `turn` dies
// The next waiter resumes on a later event-loop turn, never inside release.
class SerialQueue {
 public:
  class Turn {
   public:
    explicit Turn(SerialQueue* q) : _q(q) {}
    Turn(Turn&& o) noexcept : _q(o._q) { o._q = nullptr; }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (_q) _q->release();
    }

   private:
    SerialQueue* _q;
  };

  struct Awaiter {
    SerialQueue* q;
    bool await_ready() {
      if (q->_busy) return false;
      q->_busy = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> h) { q->_waiting.push_back(h); }
    Turn await_resume() { return Turn(q); }
  };

  Awaiter next() { return Awaiter{this}; }
  bool busy() const { return _busy; }

 private:
  void release();

  bool _busy = false;
  std::deque<std::coroutine_handle<>> _waiting;
};

}  // namespace ovk
