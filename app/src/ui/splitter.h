#pragma once

#include "core/models/user.h"
#include "core/session/session_hooks.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace ovk {

class AppScope;

// The signed-in home: the admin app for a school administrator, the student
// app for anyone else, the general error page when there is no user. Follows
// the session state; a notification that gives the same choice keeps the
// page shown.
class SplitterWidget final : public QWidget {
  Q_OBJECT

 public:
  enum class Choice { GeneralError, AdminApp, StudentApp };

  SplitterWidget(SessionHooks session, AppScope* scope, QWidget* parent = nullptr);

  static Choice getRoute(const std::optional<User>& user);

  Choice choice() const { return _choice; }
  QWidget* page() const { return _page; }

 private:
  void scheduleSync();
  void sync();
  QWidget* build(Choice choice);

  SessionHooks _session;
  AppScope* _scope;
  Choice _choice = Choice::GeneralError;
  QPointer<QWidget> _page;
  bool _scheduled = false;
};

}  // namespace ovk
