#pragma once

#include "core/platform/scope/app_scope.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ovk {

class AppWindow;
namespace router {
class RouterView;
}

// The top of the widget tree: provides the application-wide state objects,
// in order, and shows the root router's pages. A new root router (made each
// time the session state notifies) replaces the old one on the next turn.
class Wrapper : public QWidget {
  Q_OBJECT

 public:
  explicit Wrapper(QWidget* parent = nullptr);
  ~Wrapper() override;

  // Rebuilds the nearest Wrapper above `context`; nothing when there is none.
  static void restartApp(QWidget* context);
  void restart();

  AppScope& scope() { return *_scope; }
  router::RouterView& view() { return *_view; }

 Q_SIGNALS:
  void restarted();

 private:
  std::unique_ptr<AppScope> _scope;
  router::RouterView* _view = nullptr;
};

// The start-up sequence after the application object exists: the numeric
// locale the media engine needs, the window (made ready without waiting), the box store in
// `boxFolder` with its six boxes, the connectivity watcher (not awaited),
// then the Wrapper in the window. Fails with the first error of the box
// store; gives nullptr when the window went away meanwhile.
QCoro::Task<Wrapper*> startApplication(AppWindow& window, QString boxFolder);

}  // namespace ovk
