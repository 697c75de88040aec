#pragma once

#include "core/platform/scope/app_scope.h"
#include "core/platform/scope/rebuild.h"
#include "ui/shared/components/app_bar/app_bar_context.h"
#include "ui/student/student_context.h"

#include <QPointer>

namespace ovk::student::legacy {

// What the legacy flow's pages reach: the session and router, and the app's
// scope with the content-tree holders, the legacy lesson state and the
// download queues. Each holder is looked up when used (nullptr without a
// scope), since the scope remakes some of them as their sources change.
struct LegacyContext {
  StudentContext student;
  QPointer<AppScope> scope;

  template <typename T>
  T* find() const {
    return scope ? scope->find<T>() : nullptr;
  }
  // Whether the legacy download queues are there (the admin app has none).
  bool hasDownloadQueues() const;
  // Pushes the named route with its path parameters, not waiting for it.
  void pushNamed(const QString& name, const QMap<QString, QString>& params, std::any extra = {}) const;
  // The legacy pages hand their context to the shared app bar as it is: the
  // bar gets the download queue's button where the queues are there.
  operator AppBarContext() const;  // NOLINT: implicit by design
};

}  // namespace ovk::student::legacy
