#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace ovk {

class AppScope;
class ClassProvider;

// Tells `changed` whenever either legacy-flow download queue notifies, and
// when the app root replaces the subject queue (each time the class tree
// changes), so a view always reads the current one. Lives as a child of
// its context.
class QueueWatch final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(QueueWatch)

 public:
  QueueWatch(AppScope& scope, QObject* context, std::function<void()> changed);

 private:
  void attachSubjectQueue();

  QPointer<AppScope> _scope;
  std::function<void()> _changed;
  QMetaObject::Connection _subject;
};

// The app root's class tree for a view that holds it by shared pointer; the
// root keeps it alive for as long as its views exist.
std::shared_ptr<ClassProvider> borrowedClasses(AppScope& scope);

}  // namespace ovk
