#pragma once

#include "ui/student/routes/student_router.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ovk {

class AppScope;
class AuthProvider;

namespace router {
class RouterView;
}

namespace student {

// The signed-in student side: shows the student router's pages. Each time the
// session state notifies, a new router replaces the old one on the next
// event-loop turn (several notifications coalesce), so the app starts again
// at the profile chooser. Once first shown it runs the start-up steps.
class StudentApp : public QWidget {
  Q_OBJECT

 public:
  // `pages` makes the pages of every router (tests give their own; none
  // gives the application's pages over `scope`).
  explicit StudentApp(AppScope& scope, std::function<StudentPages(QPointer<AuthProvider>)> pages = {},
                      QWidget* parent = nullptr);
  ~StudentApp() override;

  StudentRouter& appRouter() const { return *_appRouter; }
  // The app's state objects, for a page made by its router: found through
  // the object's parents (a router's are its StudentRouter and this app).
  static AppScope* scopeAbove(const QObject* object);
  router::RouterView& view() const { return *_view; }
  // Finishes once the start-up steps are done (or stopped).
  bool startUpDone() const { return _startUpDone; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRemake();
  void remake();
  void startUp();

  AppScope& _scope;
  QPointer<AuthProvider> _auth;
  std::function<StudentPages(QPointer<AuthProvider>)> _pages;
  StudentRouter* _appRouter = nullptr;
  router::RouterView* _view = nullptr;
  bool _remakeScheduled = false;
  bool _startUpScheduled = false;
  bool _startUpDone = false;
};

}  // namespace student
}  // namespace ovk
