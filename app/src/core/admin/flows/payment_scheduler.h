#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace ovk::admin {

// The timers of the school payment checks, behind a seam so tests run them
// on a fake clock.
class PaymentScheduler {
 public:
  using Id = int;
  virtual ~PaymentScheduler() = default;
  // Calls `tick` after `interval`, and again every `interval` when `repeat`.
  virtual Id start(std::chrono::milliseconds interval, bool repeat, std::function<void()> tick) = 0;
  // Stops a timer; an unknown or finished one is ignored.
  virtual void cancel(Id id) = 0;
};

// Qt's timers on the interface thread.
class QtPaymentScheduler final : public PaymentScheduler {
 public:
  QtPaymentScheduler();
  ~QtPaymentScheduler() override;
  Id start(std::chrono::milliseconds interval, bool repeat, std::function<void()> tick) override;
  void cancel(Id id) override;

 private:
  QObject _owner;
  Id _next = 0;
  std::map<Id, QTimer*> _timers;
};

}  // namespace ovk::admin
