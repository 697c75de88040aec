/*
 * Shows one page chosen from the session's user and swaps it when the choice changes. The
 * constructor builds the first page at once; later notifications go through scheduleSync() to
 * sync(), which asks for the user again.
 */
#include "ui/splitter.h"

#include "ui/admin/admin_app.h"
#include "ui/screens/errors_pages/general.h"
#include "ui/shared/components/placeholder_page.h"
#include "ui/student/student_app.h"

#include <QTimer>
#include <QVBoxLayout>

namespace ovk {

SplitterWidget::SplitterWidget(SessionHooks session, AppScope* scope, QWidget* parent)
    : QWidget(parent), _session(std::move(session)), _scope(scope) {
  setObjectName(QStringLiteral("home"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (_session.changes) connect(_session.changes, &Notifier::changed, this, &SplitterWidget::scheduleSync);
  _choice = getRoute(_session.user ? _session.user() : std::nullopt);
  _page = build(_choice);
  layout->addWidget(_page);
}

// The role name is compared without regard to case, so "School Admin" gives the admin app; a user
// with no role or another name gets the student app.
SplitterWidget::Choice SplitterWidget::getRoute(const std::optional<User>& user) {
  if (!user) return Choice::GeneralError;
  const std::optional<QString> name = user->role ? user->role->name : std::nullopt;
  if (name) {
    const QString lower = name->toLower();
    if (lower == QStringLiteral("school admin") || lower == QStringLiteral("school_admin"))
      return Choice::AdminApp;
  }
  return Choice::StudentApp;
}

void SplitterWidget::scheduleSync() {
  // Several notifications in one turn of the event loop lead to a single sync(), run after their
  // senders have returned.
  if (_scheduled) return;
  _scheduled = true;
  QTimer::singleShot(0, this, &SplitterWidget::sync);
}

void SplitterWidget::sync() {
  _scheduled = false;
  const Choice next = getRoute(_session.user ? _session.user() : std::nullopt);
  // `_page` becomes null if the page was destroyed elsewhere, and then it is built again even for
  // the same choice.
  if (next == _choice && _page) return;
  _choice = next;
  QWidget* old = _page;
  _page = build(next);
  layout()->addWidget(_page);
  if (old) {
    // Deletion waits for the event loop, so the old page is hidden now to keep the two from
    // showing together.
    old->hide();
    old->deleteLater();
  }
}

QWidget* SplitterWidget::build(Choice choice) {
  switch (choice) {
    case Choice::AdminApp:
      if (_scope) return new admin::AdminApp(*_scope, _session.signInSession);
      break;
    case Choice::StudentApp:
      if (_scope) return new student::StudentApp(*_scope);
      break;
    case Choice::GeneralError:
      // Without a scope the app choices also end at the error page, though choice() still names
      // the app.
      break;
  }
  auto* error = new GeneralError(_session.logout);
  error->setObjectName(QStringLiteral("general-error"));
  return error;
}

}  // namespace ovk
