#pragma once

#include <QObject>

namespace ovk {

// A change notifier: an object that tells its listeners "something changed".
// Listeners connect to `changed` with a context object. A listener never
// deletes or rebuilds a widget synchronously inside `changed`; it schedules
// one coalesced rebuild on the next event-loop turn.
class Notifier : public QObject {
  Q_OBJECT

 public:
  explicit Notifier(QObject* parent = nullptr);
  ~Notifier() override;

  // Tells every listener that the state changed.
  void notifyListeners();

 Q_SIGNALS:
  void changed();
};

}  // namespace ovk
