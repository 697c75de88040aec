/*
 * Runs callbacks on QTimer objects, each kept in a map under a growing id from start() until
 * cancel() or, for a one-shot, its first timeout.
 */
#include "core/admin/flows/payment_scheduler.h"

#include <QTimer>

namespace ovk::admin {

QtPaymentScheduler::QtPaymentScheduler() = default;
QtPaymentScheduler::~QtPaymentScheduler() = default;

PaymentScheduler::Id QtPaymentScheduler::start(std::chrono::milliseconds interval, bool repeat,
                                               std::function<void()> tick) {
  const Id id = ++_next;
  auto* timer = new QTimer(&_owner);
  timer->setSingleShot(!repeat);
  timer->setInterval(interval);
  QObject::connect(timer, &QTimer::timeout, &_owner, [this, id, repeat, tick = std::move(tick)] {
    // A one-shot timer is gone before its tick runs, so the tick may start another.
    if (!repeat) cancel(id);
    tick();
  });
  _timers[id] = timer;
  timer->start();
  return id;
}

void QtPaymentScheduler::cancel(Id id) {
  const auto it = _timers.find(id);
  if (it == _timers.end()) return;
  it->second->stop();
  // Deferred deletion matters for a one-shot: cancel() runs inside its timeout handler, which
  // still has to call the tick it holds.
  it->second->deleteLater();
  _timers.erase(it);
}

}  // namespace ovk::admin
