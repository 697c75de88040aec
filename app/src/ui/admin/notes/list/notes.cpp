/*
 * Builds a page from a bar on top and a scroll area below it that holds an add button and a fixed
 * table. The rows live in a constant array, which a read-only model serves to the view as text,
 * while a delegate paints the last column. The array's length also drives the row count and the
 * table's height, so a change to the list carries through to both.
 */
#include "ui/admin/notes/list/notes.h"

#include "core/services/class_service.h"
#include "ui/admin/components/cell_button.h"
#include "ui/admin/components/data_table.h"
#include "ui/shared/components/app_bar/app_bar_widget.h"
#include "ui/shared/components/style/theme.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace ovk::admin {

namespace {

struct NoteRow {
  const char* name;
  const char* className;
  const char* uploadedOn;
};

constexpr NoteRow kRows[] = {
    {"Fractions.pdf", "Form 1 > Mathematics", "27th March 2023"},
    {"Decimals.pdf", "Form 1 > Mathematics", "27th March 2023"},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));
constexpr int kRowHeight = 48;

// The notes' cells for the view; the actions column paints its delete icon.
class NotesModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // A valid parent means the view asks for children of a cell; a flat table has none, so the
  // answer must be 0.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kRowCount; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(headers().size());
  }
  // Roles other than display, such as font or alignment, get an empty value, which leaves the view
  // its defaults. A valid index has a row of at least 0, so just the upper bound needs a check.
  // Column 3 falls to the default case and has no text.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= kRowCount) return {};
    const NoteRow& row = kRows[index.row()];
    switch (index.column()) {
      case 0:
        return QString::fromUtf8(row.name);
      case 1:
        return QString::fromUtf8(row.className);
      case 2:
        return QString::fromUtf8(row.uploadedOn);
      default:
        return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return headers().value(section);
  }

 private:
  // The list is built on the first call and shared after that. Its four names set the column
  // count, and their order must match the cases in data() and the delegate's column 3.
  static const QStringList& headers() {
    static const QStringList names{QStringLiteral("Name"), QStringLiteral("Class."),
                                   QStringLiteral("Uploaded on"), QStringLiteral("Actions")};
    return names;
  }
};

}  // namespace

NotesList::NotesList(const AdminContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("notes-list"));
  auto* title = new QLabel(QStringLiteral("Notes"));
  title->setFont(theme::textFont(20, QFont::Medium));
  title->setStyleSheet(theme::textSheet(theme::kNavy));
  // The student bar, in the reverse of its student colours.
  ovk::AppBarLook look;
  look.backgroundColor = theme::color(theme::kWhite);
  look.foregroundColor = theme::color(theme::kNavy);
  AppBarContext barContext{context.auth, context.router, nullptr, {}, []() -> AppBarContext::ClassesTask {
                             // The lambda captures nothing, so the task doesn't depend on this
                             // page. The service sits in the coroutine's own frame and lives until
                             // the awaited call is done.
                             const ClassService service;
                             co_return co_await service.getClassesWithSubjects();
                           }};
  auto* bar = new ovk::AppBarWidget(title, std::move(barContext), look);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);
  _add = new QPushButton(theme::icon(QStringLiteral("note_add"), theme::color(theme::kWhite), 20),
                         QStringLiteral("Add Notes"));
  _add->setObjectName(QStringLiteral("add-notes"));
  _add->setMinimumHeight(theme::kDialogButtonHeight);
  _add->setFont(theme::font(theme::text::kButton));
  _add->setStyleSheet(theme::filledButtonSheet(theme::kNavy, theme::kWhite, QStringLiteral("0 18px")));
  auto* addRow = new QHBoxLayout;
  addRow->addStretch(1);
  addRow->addWidget(_add);
  column->addLayout(addRow);

  _table = new QTableView;
  // A view doesn't own its model, so the table is made the model's parent and deletes it.
  _table->setModel(new NotesModel(_table));
  styleDataTable(_table, QStringLiteral("notes-table"));
  _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  _table->verticalHeader()->setDefaultSectionSize(kRowHeight);
  _table->setItemDelegateForColumn(
      3, new IconCellDelegate(QStringLiteral("delete"), theme::kRed, 22, Qt::AlignLeft, _table));
  // Tall enough for both rows, so that the outer area scrolls and not the table: with a 40 pixel
  // header, 40 + 2 * 48 + 4 = 140. This relies on the fixed row height set above.
  _table->setFixedHeight(_table->horizontalHeader()->sizeHint().height() + kRowCount * kRowHeight + 4);
  column->addWidget(_table);
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(scroll, 1);
}

}  // namespace ovk::admin
