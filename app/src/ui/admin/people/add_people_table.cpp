#include "ui/admin/people/add_people_table.h"

#include "ui/admin/components/main_screen.h"
#include "ui/admin/people/add_person_form.h"
#include "ui/admin/people/people_messages.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/table_text_field.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/form/ui/form.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk::admin {

namespace {

// Rows checked between two turns of the window: a few milliseconds' work.
constexpr std::size_t kSliceRows = 250;
constexpr int kNumberWidth = 32;
constexpr int kRemoveWidth = 34;
constexpr int kColumnGap = 8;
// Where a cell's text starts inside its cell: a line edit's own margin.
constexpr int kCellTextInset = 2;

QLabel* boldLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  QFont font = theme::font(theme::text::kBody);
  font.setBold(true);
  label->setFont(font);
  label->setStyleSheet(theme::textSheet(theme::kBlack));
  return label;
}

// One line of the table: the number, the cells sharing the width alike, the
// last column. Every line has the same columns, so they line up; a line of
// its own per row keeps adding and removing a row from moving the others.
QWidget* tableLine(QWidget* number, const QList<QWidget*>& cells, QWidget* last) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kColumnGap);
  number->setFixedWidth(kNumberWidth);
  row->addWidget(number, 0, Qt::AlignTop);
  for (QWidget* cell : cells) row->addWidget(cell, 1, Qt::AlignTop);
  last->setFixedWidth(kRemoveWidth);
  QSizePolicy keep = last->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  last->setSizePolicy(keep);
  row->addWidget(last, 0, Qt::AlignTop);
  return line;
}

}  // namespace

// One row of the table: its cells, its own form over its own server messages.
struct AddPeopleTable::Row {
  LaravelErrors errors;
  QWidget* line = nullptr;  // owns the widgets and the form
  Form* form = nullptr;
  QLabel* number = nullptr;
  QList<TableTextField*> cells;
  QToolButton* remove = nullptr;
};

AddPeopleTable::AddPeopleTable(PeopleSide side, AdminContext context, QWidget* parent)
    : QWidget(parent),
      _side(std::move(side)),
      _context(std::move(context)),
      _import(_side.api.create, _side.api.exists) {
  setObjectName(QStringLiteral("add-people-table"));
  _grid = new QWidget;
  _grid->setObjectName(QStringLiteral("add-people-grid"));
  _layout = new QVBoxLayout(_grid);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(6);
  const QStringList& headers = _side.tableHeaders;
  QList<QWidget*> headerCells;
  for (qsizetype c = 1; c + 1 < headers.size(); ++c) {
    QLabel* header = boldLabel(headers[c]);
    header->setContentsMargins(kCellTextInset, 0, 0, 0);  // over the cells' text
    headerCells << header;
  }
  _layout->addWidget(
      tableLine(boldLabel(headers.value(0)), headerCells, boldLabel(headers.value(headers.size() - 1))));

  auto* scroll = _scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget;
  auto* innerColumn = new QVBoxLayout(inner);
  innerColumn->setContentsMargins(0, 0, 0, 0);
  innerColumn->addWidget(_grid);
  innerColumn->addSpacing(15);
  auto* buttons = new QHBoxLayout;
  _submit = new ActionButton(QStringLiteral("Submit"), theme::kGreen, theme::kWhite);
  _submit->setObjectName(QStringLiteral("add-people-submit"));
  _addRow = new OutlinedActionButton(QStringLiteral("Add Row"), theme::kGreen, 2, theme::kGreen);
  _addRow->setObjectName(QStringLiteral("add-people-add-row"));
  buttons->addWidget(_submit, 1);
  buttons->addStretch(2);
  buttons->addWidget(_addRow, 1);
  innerColumn->addLayout(buttons);
  innerColumn->addStretch(1);
  scroll->setWidget(inner);
  // The page's white frame shows through.
  scroll->viewport()->setAutoFillBackground(false);
  inner->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  connect(_submit, &BusyButton::triggered, this, &AddPeopleTable::submit);
  connect(_addRow, &BusyButton::triggered, this, &AddPeopleTable::addRow);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(adminPage(_side.tableTitle, scroll, _context));
  addRow();
  addRow();
}

AddPeopleTable::~AddPeopleTable() = default;

TableTextField* AddPeopleTable::cell(int row, const QString& key) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  for (std::size_t c = 0; c < _side.columns.size(); ++c)
    if (_side.columns[c].key == key)
      return _rows[static_cast<std::size_t>(row)]->cells.value(static_cast<int>(c));
  return nullptr;
}

QWidget* AddPeopleTable::line(int row) const {
  return row >= 0 && row < rowCount() ? _rows[static_cast<std::size_t>(row)]->line : nullptr;
}

QLabel* AddPeopleTable::number(int row) const {
  return row >= 0 && row < rowCount() ? _rows[static_cast<std::size_t>(row)]->number : nullptr;
}

QToolButton* AddPeopleTable::deleteButton(int row) const {
  return row >= 0 && row < rowCount() ? _rows[static_cast<std::size_t>(row)]->remove : nullptr;
}

void AddPeopleTable::addRow() {
  if (loading()) return;
  auto row = std::make_unique<Row>();
  Row* r = row.get();
  r->number = boldLabel(QString::number(rowCount() + 1));
  QList<QWidget*> cells;
  for (const PeopleSide::Column& column : _side.columns) {
    auto* field = new TableTextField(column.hint, column.password, column.maxLength);
    field->lineEdit()->installEventFilter(this);
    r->cells << field;
    cells << field;
  }
  r->remove = new QToolButton;
  r->remove->setObjectName(QStringLiteral("add-people-delete-row"));
  r->remove->setIcon(theme::icon(QStringLiteral("close"), theme::color(theme::kRed), 22));
  r->remove->setToolTip(QStringLiteral("Delete Row"));
  r->remove->setStyleSheet(theme::iconButtonSheet(4));
  r->remove->setCursor(Qt::PointingHandCursor);
  r->remove->installEventFilter(this);
  connect(r->remove, &QToolButton::clicked, this, [this, r] {
    for (std::size_t i = 0; i < _rows.size(); ++i)
      if (_rows[i].get() == r) deleteRow(static_cast<int>(i));
  });
  r->line = tableLine(r->number, cells, r->remove);
  r->remove->setVisible(!_rows.empty());
  r->form = new Form(r->line, &r->errors);
  using namespace validators;
  for (int c = 0; c < r->cells.size(); ++c) {
    const PeopleSide::Column& column = _side.columns[static_cast<std::size_t>(c)];
    std::vector<Validator> checks{required()};
    if (column.password) checks.push_back(minLength(8));
    addPersonField(*r->form, r->errors, r->cells[c], column.key, std::move(checks));
  }
  _layout->addWidget(r->line);
  _rows.push_back(std::move(row));
}

void AddPeopleTable::deleteRow(int index) {
  if (loading() || index < 0 || index >= rowCount()) return;
  removeRows(index, 1);
}

void AddPeopleTable::removeRows(int first, int count) {
  const auto from = _rows.begin() + first;
  for (auto it = from; it != from + count; ++it) {
    // The pressed button belongs to this row: its widgets go on the next turn.
    (*it)->line->hide();
    (*it)->line->deleteLater();
  }
  _rows.erase(from, from + count);
  // The rows below move up and are numbered anew.
  for (int i = first; i < rowCount(); ++i) {
    Row& r = *_rows[static_cast<std::size_t>(i)];
    r.number->setText(QString::number(i + 1));
    r.remove->setVisible(i > 0);
  }
}

QString AddPeopleTable::bodyOf(const Row& row, const QString& schoolId) const {
  QHash<QString, QString> values;
  for (std::size_t c = 0; c < _side.columns.size(); ++c)
    values.insert(_side.columns[c].key, row.cells[static_cast<int>(c)]->value());
  return _side.tableBody(values, schoolId);
}

void AddPeopleTable::setLoading(bool loading) {
  _submit->setLoading(loading);
  _addRow->setPressDisabled(loading);
  _addRow->setDimmed(loading);
}

bool AddPeopleTable::eventFilter(QObject* watched, QEvent* event) {
  // The cells and delete buttons take no input while the requests run. They
  // are not each switched to read-only: every cell's repaint would weigh
  // every other line, and a long table would freeze for seconds.
  if (loading()) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return true;
        break;
      }
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AddPeopleTable::submit() {
  if (loading()) return;
  _checking = true;
  setLoading(true);
  checkAndSend();
}

QCoro::Task<void> AddPeopleTable::checkAndSend() {
  // Every row is checked, and its body made, before the first is sent; a
  // long table a slice at a time, so the window stays live meanwhile. The
  // rows cannot change while loading.
  QPointer<AddPeopleTable> self = this;
  const QString schoolId = signedInSchoolId(_context);
  std::vector<QString> bodies;
  bodies.reserve(_rows.size());
  bool ok = true;
  for (std::size_t i = 0; i < self->_rows.size(); ++i) {
    if (i > 0 && i % kSliceRows == 0) {
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
      if (!self) co_return;
    }
    const Row& r = *self->_rows[i];
    ok = r.form->validate() && ok;
    if (ok) bodies.push_back(self->bodyOf(r, schoolId));
  }
  self->_checking = false;
  if (!ok) {
    self->setLoading(false);
    co_return;
  }
  self->_import.setBodies(std::move(bodies));
  const bool all = co_await self->_import.run();
  if (self) self->finish(all);
}

void AddPeopleTable::finish(bool allCreated) {
  setLoading(false);
  const int created = _import.created();
  if (allCreated) {
    SnackBar::hideCurrent(this);
    SnackBar::show(window(), kSuccessTitle, _side.addedMany(created), CustomSnackBarType::success(),
                   kPeopleSnackDuration);
    if (_context.router) _context.router->pop();
    return;
  }
  // The run stopped at the first row it could not create; those before it exist now.
  const std::optional<std::size_t> stopped = _import.stoppedAt();
  const int remove = std::min(stopped ? static_cast<int>(*stopped) : 0, rowCount());
  if (remove > 0) removeRows(0, remove);
  const std::optional<ErrorModel>& failure = _import.failure();
  if (!failure) return;
  bool shownInRow = false;
  std::optional<QString> unshown;
  if (failure->code == 422 && !_rows.empty()) {
    Row& refused = *_rows.front();
    refused.errors = _import.errors(stopped.value_or(0));
    shownInRow = !refused.form->validate();
    unshown = unclaimedServerMessage(refused.errors, {refused.form});
  }
  showFirstRow();
  SnackBar::hideCurrent(this);
  // Whoever was added is counted, never as a success; a refusal reads under its row.
  const QString added = _side.addedOf(created, static_cast<int>(_import.size()));
  if (created > 0 && shownInRow) {
    SnackBar::show(this, failure->title.value_or(QString()),
                   added + QStringLiteral("; row 1 was not: correct it and submit again."),
                   failure->type.value_or(CustomSnackBarType::danger()), kPeopleSnackDuration);
    return;
  }
  if (!unshown && failure->code == 422) return;
  ErrorModel told = *failure;
  const QString message = unshown ? *unshown : told.message.value_or(QString());
  told.message = created > 0 ? added + QStringLiteral(". ") + message : message;
  SnackBar::showError(this, told, kPeopleSnackDuration);
}

void AddPeopleTable::showFirstRow() {
  if (_rows.empty()) return;
  // Once the rows that left are laid out of the way: from the top, so the
  // headings show above it, unless the row is too tall for that.
  QTimer::singleShot(0, this, [this, line = QPointer<QWidget>(_rows.front()->line)] {
    if (!line) return;
    _scroll->verticalScrollBar()->setValue(0);
    _scroll->ensureWidgetVisible(line, 0, kColumnGap);
  });
}

}  // namespace ovk::admin
