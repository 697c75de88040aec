/*
 * Builds a page of one side's people and handles paging, status switches, adding and deleting. The
 * rows, the current page and the loading state live in _pages, and sync reads them to choose
 * between loader and table and to redraw the bar. The first show starts page 1; the bar, the
 * refresh button and a finished add start later loads. Work that outlasts its call, such as a
 * request or a dialog, keeps the list in a QPointer and tests it before use, because the list may
 * be destroyed meanwhile.
 */
#include "ui/admin/people/people_list.h"

#include "core/shared/helpers/string_extension.h"
#include "ui/admin/components/main_screen.h"
#include "ui/admin/components/page_number_bar.h"
#include "ui/admin/people/add_person_form.h"
#include "ui/admin/people/csv_import_dialog.h"
#include "ui/admin/people/people_messages.h"
#include "ui/admin/people/people_table.h"
#include "ui/shared/components/delete_dialog/delete_dialog.h"
#include "ui/shared/components/loaders/default.h"
#include "ui/shared/components/simple_popup_menu/simple_popup_menu.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk::admin {

// _pages is built from the member _side, since the parameter has already been moved from. This
// relies on _side being declared before _pages in the class.
PeopleList::PeopleList(PeopleSide side, AdminContext context, QWidget* parent)
    : QWidget(parent), _side(std::move(side)), _context(std::move(context)), _pages(_side.api) {
  setObjectName(QStringLiteral("people-list"));
  // The order of insertion matters: sync selects the loader as index 0 and the scrolling list as
  // index 1.
  _body = new QStackedWidget;
  _body->addWidget(new DefaultLoaderWidget);

  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(actionRow());
  column->addWidget(peopleTable(), 1);

  QPointer<PeopleList> self = this;
  _bar = new PageNumberBar([self](int page) { loadPageOf(self, page); });
  column->addWidget(_bar);
  // The page scrolls as a whole where the window is too short for its rows.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("people-scroll"));
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The page's white frame shows through.
  scroll->viewport()->setAutoFillBackground(false);
  // This has to follow setWidget, which turns the widget's background filling on.
  list->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _body->addWidget(scroll);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(adminPage(_side.title, _body, _context));

  // Changes pass through scheduleSync and not straight to sync, so widgets are not rebuilt inside
  // the signal that reported the change.
  connect(&_pages, &PeoplePages::changed, this, &PeopleList::scheduleSync);
  connect(&_pages, &PeoplePages::failed, this, [this](const ErrorModel& error) {
    SnackBar::hideCurrent(this);
    SnackBar::showError(this, error, kPeopleSnackDuration);
  });
  connect(&_pages, &PeoplePages::removalUnknown, this, [this](const ErrorModel& error) {
    SnackBar::hideCurrent(this);
    SnackBar::show(this, error.title.value_or(QString()), _side.deleteUnknown,
                   error.type.value_or(CustomSnackBarType::danger()), kPeopleSnackDuration);
  });
  // Sets the first state directly. sync uses _body, _refresh and _bar, which have no initial
  // value, so all three must have been created by now.
  sync();
}

// Refresh and the add menu, on the right above the table.
QHBoxLayout* PeopleList::actionRow() {
  auto* actions = new QHBoxLayout;
  actions->setSpacing(6);
  actions->addStretch(1);
  _refresh = new QToolButton;
  _refresh->setObjectName(QStringLiteral("people-refresh"));
  _refresh->setIcon(theme::icon(QStringLiteral("refresh"), theme::color(theme::kNavy), 26));
  _refresh->setIconSize(QSize(26, 26));
  _refresh->setToolTip(QStringLiteral("Refresh"));
  _refresh->setStyleSheet(theme::iconButtonSheet(6));
  _refresh->setCursor(Qt::PointingHandCursor);
  connect(_refresh, &QToolButton::clicked, this, [this] {
    // The button is disabled only by a sync that may come a turn later, so a second click can
    // still arrive during a load and is dropped here.
    if (!_pages.loading()) loadPageOf<PeopleList>(this, _pages.page());
  });
  actions->addWidget(_refresh);
  SimplePopupMenu::Options options;
  options.icon = QStringLiteral("person_add");
  options.label = _side.addLabel;
  options.tooltip = _side.addLabel;
  const QList<QVariantMap> entries = {
      {{QStringLiteral("value"), QStringLiteral("single")},
       {QStringLiteral("icon"), QStringLiteral("person_add")},
       {QStringLiteral("label"), _side.singleLabel}},
      {{QStringLiteral("value"), QStringLiteral("multiple")},
       {QStringLiteral("icon"), QStringLiteral("group_add")},
       {QStringLiteral("label"), _side.multipleLabel}},
      {{QStringLiteral("value"), QStringLiteral("csv")},
       {QStringLiteral("icon"), QStringLiteral("file_upload")},
       {QStringLiteral("label"), QStringLiteral("Upload CSV File")}},
  };
  _add = new SimplePopupMenu(options, entries, [this](const QVariant& v) { onAddChoice(v.toString()); });
  _add->setObjectName(QStringLiteral("people-add"));
  actions->addWidget(_add);
  return actions;
}

PeopleTableView* PeopleList::peopleTable() {
  _table = new PeopleTableView(new PeopleTableModel(_side.headers, &_pages, this));
  // The new status is the opposite of the one stored in _pages: a row stored as true asks for
  // false. An index outside the current rows is ignored.
  connect(_table, &PeopleTableView::statusToggled, this, [this](int r) {
    if (r < 0 || r >= static_cast<int>(_pages.rows().size())) return;
    const PeopleRow& row = _pages.rows()[static_cast<std::size_t>(r)];
    _pages.setStatus(row.id, !row.status);
  });
  connect(_table, &PeopleTableView::deleteClicked, this, &PeopleList::confirmDelete);
  return _table;
}

void PeopleList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the page reappears; the flag keeps later ones from throwing
  // the user back to page 1.
  if (_started) return;
  _started = true;
  QPointer<PeopleList> self = this;
  QTimer::singleShot(0, this, [self] { loadPageOf(self, 1); });
}

QCoro::Task<void> PeopleList::getData(int page) {
  QPointer<PeopleList> self = this;
  co_await _pages.load(page);
  // The wait may outlive the list, so self is tested before any member is touched. Syncing here
  // updates the bar without waiting for the scheduled turn.
  if (self) self->sync();
}

void PeopleList::scheduleSync() {
  // Several changes in one turn share one sync: three signals in a row start one timer.
  if (_syncScheduled) return;
  _syncScheduled = true;
  // A page button's own press leads here: the bar is rebuilt on the next turn.
  QTimer::singleShot(0, this, [this] {
    // Cleared before sync runs, so a change raised during it can schedule another.
    _syncScheduled = false;
    sync();
  });
}

void PeopleList::sync() {
  _body->setCurrentIndex(_pages.loading() ? 0 : 1);
  _refresh->setEnabled(!_pages.loading());
  _bar->showPaging(_pages.paginated(), _pages.lastPage(), _pages.page());
}

void PeopleList::confirmDelete(int index) {
  if (index < 0 || index >= static_cast<int>(_pages.rows().size())) return;
  // The row is copied because a reload may replace the rows while the dialog is open. The deletion
  // then goes by id, so it still names the person the dialog showed, even if the index now belongs
  // to someone else.
  const PeopleRow row = _pages.rows()[static_cast<std::size_t>(index)];
  QPointer<PeopleList> self = this;
  auto* dialog = new DeleteDialog(
      QStringLiteral("Delete ") + StringExtension::capitalize(row.firstName), _side.deleteContent,
      [self, id = row.id](QDialog* d) {
        d->close();
        // The lambda captures nothing and takes its data as parameters. A coroutine copies those
        // into its frame, whereas captures would vanish with the temporary lambda at the first
        // suspension.
        [](QPointer<PeopleList> list, QString id) -> QCoro::Task<void> {
          if (!list) co_return;
          const bool gone = co_await list->_pages.remove(id);
          // Success is told only when remove returns true and the list still exists.
          if (!list || !gone) co_return;
          SnackBar::hideCurrent(list);
          SnackBar::show(list, kSuccessTitle, list->_side.deleted, CustomSnackBarType::success(),
                         kPeopleSnackDuration);
        }(self, id);
      },
      this);
  dialog->setObjectName(QStringLiteral("people-delete-dialog"));
  // open() returns at once and leaves the dialog showing, so closing it is what frees it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void PeopleList::reloadWithMessage(const QString& title, const QString& message,
                                   const CustomSnackBarType& type, bool reload) {
  // The load is started but not awaited, so the message does not depend on how the load ends.
  if (reload) loadPageOf<PeopleList>(this, 1);
  SnackBar::hideCurrent(this);
  SnackBar::show(this, title, message, type, kPeopleSnackDuration);
}

void PeopleList::onAddChoice(const QString& value) {
  QPointer<PeopleList> self = this;
  if (value == QLatin1String("multiple")) {
    // Without a router there is nowhere to go, and the choice does nothing.
    if (!_context.router) return;
    // Back here, for whatever reason the table page left: page 1 again.
    [](QPointer<PeopleList> list, QPointer<router::Router> router, QString route) -> QCoro::Task<void> {
      if (!router) co_return;
      QCoro::Task<std::any> pushed = router->pushNamed(route);
      const std::any result = co_await std::move(pushed);
      (void)result;
      // The user may have been away for long, and the list may have gone with its page.
      if (!list) co_return;
      co_await list->getData(1);
    }(self, _context.router, _side.tableRoute);
    return;
  }
  if (value == QLatin1String("csv")) {
    openCsvImportDialog(_side, this, [self](std::optional<ImportReport> report) {
      // Whoever was created shows in page 1 once the dialog has closed.
      // An import that ended with the session leaves a page on its way out:
      // a refused reload would only cover the message.
      if (self && report)
        self->reloadWithMessage(report->title, report->message, report->type, !report->sessionEnded);
    });
    return;
  }
  // "single" has no test of its own: it and any value not matched above open the form for one
  // person.
  openAddPersonForm(_side, _context, this, [self] {
    if (self) self->reloadWithMessage(kSuccessTitle, self->_side.addedOne, CustomSnackBarType::success());
  });
}

}  // namespace ovk::admin
