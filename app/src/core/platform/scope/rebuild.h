#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace ovk {

// Runs `rebuild` once on the next event-loop turn however often it is asked
// in between, so a page never rebuilds inside a notification.
class Rebuild final : public QObject {
 public:
  Rebuild(QObject* owner, std::function<void()> rebuild) : QObject(owner), _rebuild(std::move(rebuild)) {}

  void request() {
    if (_pending) return;
    _pending = true;
    QTimer::singleShot(0, this, [this] {
      _pending = false;
      _rebuild();
    });
  }
  // Requests a rebuild whenever `notifier` changes (nothing when it is null).
  template <typename N>
  void follow(N* notifier) {
    if (notifier) connect(notifier, &N::changed, this, &Rebuild::request);
  }

 private:
  std::function<void()> _rebuild;
  bool _pending = false;
};

}  // namespace ovk
