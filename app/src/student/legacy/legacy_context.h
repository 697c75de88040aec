#pragma once

#include "platform/scope/app_scope.h"
#include "student/routes/student_context.h"

#include <QPointer>
#include <QTimer>

#include <functional>

namespace ovk::student::legacy {

// What the older flow's pages reach: the session and router, and the app's
// scope with the content-tree holders, the older lesson state and the
// download queues. Each holder is looked up when used (nullptr without a
// scope), since the scope remakes some of them as their sources change.
struct LegacyContext {
  StudentContext student;
  QPointer<AppScope> scope;

  template <typename T>
  T* find() const {
    return scope ? scope->find<T>() : nullptr;
  }
  // Whether the older download queues are there (the admin app has none).
  bool hasDownloadQueues() const;
  // Pushes the named route with its path parameters, not waiting for it.
  void pushNamed(const QString& name, const QMap<QString, QString>& params, std::any extra = {}) const;
};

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

}  // namespace ovk::student::legacy
