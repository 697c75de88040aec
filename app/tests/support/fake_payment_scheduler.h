/*
 * Keeps timers in a map by id and runs their ticks inside advance, when the test moves the clock
 * to or past their due times.
 */
#pragma once

#include "core/admin/flows/payment_scheduler.h"

#include <map>

namespace ovk::admin {

// Timers on a clock the test moves.
class FakeScheduler final : public PaymentScheduler {
 public:
  Id start(std::chrono::milliseconds interval, bool repeat, std::function<void()> tick) override {
    _timers[++_next] = {_now + interval, interval, repeat, std::move(tick)};
    return _next;
  }
  void cancel(Id id) override { _timers.erase(id); }

  // Fires the earliest due timer first, the lower id on a tie, with the clock at its due time, so
  // a timer started in a tick counts from there. A 100 ms repeat advanced by 250 from its start
  // fires at 100 and 200.
  void advance(std::chrono::milliseconds by) {
    const auto target = _now + by;
    for (;;) {
      auto due = _timers.end();
      for (auto it = _timers.begin(); it != _timers.end(); ++it)
        if (it->second.due <= target && (due == _timers.end() || it->second.due < due->second.due)) due = it;
      if (due == _timers.end()) break;
      _now = due->second.due;
      // A copy, since the erase below or a cancel within the tick destroys the stored function.
      auto tick = due->second.tick;
      if (due->second.repeat)
        due->second.due += due->second.interval;
      else
        _timers.erase(due);
      tick();
    }
    _now = target;
  }

 private:
  struct Timer {
    std::chrono::milliseconds due, interval;
    bool repeat;
    std::function<void()> tick;
  };
  std::map<Id, Timer> _timers;
  std::chrono::milliseconds _now{0};
  Id _next = 0;
};

}  // namespace ovk::admin
