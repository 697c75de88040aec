#include "core/vorn/qt_executor.h"

#include <QMetaObject>

namespace ovk {

QtExecutor::QtExecutor(QObject* context) : _context(context) {}

void QtExecutor::wake() {
  if (_scheduled || !_context) return;
  _scheduled = true;
  QMetaObject::invokeMethod(
      _context,
      [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired()) return;
        _scheduled = false;
        // Jobs posted while these run wake us again; run only one round here
        // so other events of the loop get their turn.
        for (size_t n = pending(); n > 0 && runOne(); --n) {
          if (alive.expired()) return;  // a job ended the store, and this executor with it
        }
        if (pending() > 0) wake();
      },
      Qt::QueuedConnection);
}

}  // namespace ovk
