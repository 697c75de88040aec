#pragma once

// Waiting in a bench as the app's own event loop waits. A loop of bare
// processEvents calls never sleeps (Qt ignores WaitForMoreEvents there) and
// never deletes what was left for later: it polls without rest, takes a core
// from the threads being measured, and keeps every reply object of a run.
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace ovk::bench {

// Handles events until `done`, sleeping while none is due. `done` is asked
// each time the loop is about to sleep, so the wait adds no wake-up of its own.
template <typename Done>
void runUntil(Done done) {
  if (done()) return;
  QEventLoop loop;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
    if (done()) loop.quit();
  });
  loop.exec();
}

// Handles events for `ms` milliseconds.
inline void spinFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace ovk::bench
