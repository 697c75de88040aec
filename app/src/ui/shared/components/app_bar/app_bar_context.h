#pragma once

#include "core/errors/result_error.h"
#include "core/platform/scope/app_scope.h"
#include "core/providers/auth_provider.h"
#include "ui/platform/router/router.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ovk {

struct ClassModel;

// What the app bar reaches in the app that shows it: the session, the router
// its buttons and menu move, and (the student app) the scope with the holders
// it reads. What belongs to one app comes in as functions: the download
// queue's button and the class tree's fetch behind "Refresh".
struct AppBarContext {
  using ClassesTask = QCoro::Task<ResultError<std::vector<std::shared_ptr<ClassModel>>>>;

  QPointer<AuthProvider> auth;
  QPointer<router::Router> router;
  // Full screen, the download queues and the class tree; null in the admin app.
  QPointer<AppScope> scope;
  // Makes the download queue's button, with `changed` run whenever the queue
  // changes for as long as `owner` lives; empty where the app has no queues.
  std::function<QWidget*(QObject* owner, std::function<void()> changed)> downloadButton;
  std::function<ClassesTask()> fetchClasses;

  template <typename T>
  T* find() const {
    return scope ? scope->find<T>() : nullptr;
  }
  void go(const QString& location) const {
    if (router) router->go(location);
  }
};

}  // namespace ovk
