/*
 * Builds the notes page once, in the constructor: an app bar above a scrolling column with an add
 * button and a table. The rows come from a constant array compiled into the program, not from a
 * service. The button and the delete icons are display only here, as no signal is connected to
 * them.
 */
#include "admin/notes/list/notes.h"

#include "admin/components/data_table.h"
#include "services/class_service.h"
#include "shared/components/app_bar/app_bar_widget.h"
#include "shared/components/style/icon_label.h"
#include "shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ovk::admin {

namespace {

struct NoteRow {
  const char* name;
  const char* className;
  const char* uploadedOn;
};

// The length of this array sets the table's row count and the fill loop below.
constexpr NoteRow kRows[] = {
    {"Fractions.pdf", "Form 1 > Mathematics", "27th March 2023"},
    {"Decimals.pdf", "Form 1 > Mathematics", "27th March 2023"},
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
  // The app bar gets its classes through this callback. The service is a local of the coroutine,
  // so it stays alive in the frame until the awaited request is done.
  AppBarContext barContext{context.auth, context.router, nullptr, {}, []() -> AppBarContext::ClassesTask {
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
  // The stretch before the button takes the spare width and pushes it to the right edge.
  addRow->addStretch(1);
  addRow->addWidget(_add);
  column->addLayout(addRow);

  _table = dataTable(QStringLiteral("notes-table"),
                     {QStringLiteral("Name"), QStringLiteral("Class."), QStringLiteral("Uploaded on"),
                      QStringLiteral("Actions")},
                     static_cast<int>(std::size(kRows)));
  for (int r = 0; r < static_cast<int>(std::size(kRows)); ++r) {
    _table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(kRows[r].name)));
    _table->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(kRows[r].className)));
    _table->setItem(r, 2, new QTableWidgetItem(QString::fromUtf8(kRows[r].uploadedOn)));
    auto* cell = new QWidget;
    auto* cellRow = new QHBoxLayout(cell);
    cellRow->setContentsMargins(8, 0, 8, 0);
    cellRow->addWidget(new IconLabel(QStringLiteral("delete"), theme::color(theme::kRed), 22));
    cellRow->addStretch(1);
    // The table takes ownership of the cell widget, as it does of the items set above.
    _table->setCellWidget(r, 3, cell);
    _table->setRowHeight(r, 48);
  }
  // The height is fixed so that the page scrolls rather than the table. It counts two rows of 48
  // pixels: a header of 30 gives 30 + 96 + 4 = 130. A change to the number of entries in kRows or
  // to the row height must be repeated here.
  _table->setFixedHeight(_table->horizontalHeader()->sizeHint().height() + 2 * 48 + 4);
  column->addWidget(_table);
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  // Lets the column follow the width of the viewport; without it the content would keep its own
  // size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  // The scroll area takes all remaining height, so the bar stays in place while the content moves
  // beneath it.
  layout->addWidget(scroll, 1);
}

}  // namespace ovk::admin
