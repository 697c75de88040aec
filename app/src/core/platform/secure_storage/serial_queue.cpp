#include "core/platform/secure_storage/serial_queue.h"

#include <QTimer>

namespace ovk {

void SerialQueue::release() {
  if (_waiting.empty()) {
    _busy = false;
    return;
  }
  // The turn passes straight to the next waiter; _busy stays set.
  const auto next = _waiting.front();
  _waiting.pop_front();
  QTimer::singleShot(0, [next] { next.resume(); });
}

}  // namespace ovk
