/*
 * Shows a loader until the provider holds a school, then cards with its counts. The first show
 * starts the load, and the result arrives through the provider's changed signal, which runs sync.
 * The coroutine that loads handles only the error.
 */
#include "ui/admin/home/home.h"

#include "core/providers/school_provider.h"
#include "ui/admin/components/main_screen.h"
#include "ui/admin/home/components/info_card.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace ovk::admin {

AdminHome::AdminHome(AdminContext context, QWidget* parent) : QWidget(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("admin-home"));
  _body = new QStackedWidget;
  // The loader is added first and stays at index 0, which showsLoader and sync rely on.
  _body->addWidget(new DefaultLoaderWidget);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(adminPage(QStringLiteral("Home"), _body, _context));
  if (_context.school) connect(_context.school, &Notifier::changed, this, &AdminHome::sync);
  // The provider may hold a school already, in which case the cards show at once.
  sync();
}

bool AdminHome::showsLoader() const { return _body->currentIndex() == 0; }

void AdminHome::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again; only the first one loads.
  if (_started) return;
  _started = true;
  QPointer<AdminHome> self = this;
  QPointer<SchoolProvider> school = _context.school;
  QTimer::singleShot(0, this, [self, school] {
    // The pointers are passed as parameters because a coroutine keeps copies of those. Captures
    // would live in the lambda object, which is gone once the call first suspends and returns.
    [](QPointer<AdminHome> page, QPointer<SchoolProvider> provider) -> QCoro::Task<void> {
      if (!provider) co_return;
      const std::optional<ErrorModel> error = co_await provider->getSchool();
      // The page may have been destroyed during the wait, so it is checked before it is used for
      // the message.
      if (!page || !error) co_return;
      SnackBar::hideCurrent(page);
      SnackBar::showError(page, *error, std::chrono::seconds(20));
    }(self, school);
  });
}

void AdminHome::sync() {
  const std::optional<School>* school = _context.school ? &_context.school->school() : nullptr;
  if (!school || !*school) {
    _body->setCurrentIndex(0);
    return;
  }
  if (_cards) {
    // removeWidget takes the cards out of the stack without deleting them, so they are deleted
    // separately, once control is back in the event loop.
    _body->removeWidget(_cards);
    _cards->deleteLater();
  }
  QPointer<router::Router> router = _context.router;
  const auto go = [router](const QString& name) {
    return [router, name] {
      if (router) router->goNamed(name);
    };
  };
  _cards = new QWidget;
  auto* column = new QVBoxLayout(_cards);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  // A count the school does not give is shown as 0.
  row->addWidget(new HomeInfoCard(QStringLiteral("Students"), (*school)->studentsCount.value_or(0),
                                  QStringLiteral("group"), go(QStringLiteral("students"))));
  row->addWidget(new HomeInfoCard(QStringLiteral("Teachers"), (*school)->teachersCount.value_or(0),
                                  QStringLiteral("school"), go(QStringLiteral("teachers"))));
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  _body->addWidget(_cards);
  _body->setCurrentWidget(_cards);
}

}  // namespace ovk::admin
