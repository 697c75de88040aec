/*
 * Lets an administrator pick a CSV file of students or teachers, look over its rows and send them.
 * pickFile reads a file through the side's api and hands its people to the PeopleImport as rows,
 * and startImport runs that import. Row results live in the import, and sync redraws the progress,
 * summary, table and button from it, both on the import's changed signal and after a read or run
 * has ended. busyChanged drives the loading state of the dialog around the panel.
 * openCsvImportDialog joins the two and reports the created total when the dialog finishes.
 */
#include "admin/people/csv_import_dialog.h"

#include "shared/components/buttons/busy_button.h"
#include "shared/components/popup_form/popup_form.h"
#include "shared/components/snackbar/custom_snack_bar.h"
#include "shared/components/style/theme.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ovk::admin {

namespace {

constexpr auto kSnackDuration = std::chrono::seconds(20);
// Counts the characters kept before the ellipsis: a 45-character cell shows its first 40 and then
// the ellipsis.
constexpr int kShownCellLength = 40;

// Plain text is set explicitly because these labels show file names, cell problems and server
// messages; QLabel's automatic format would render anything that looks like markup.
QLabel* plainLabel(QRgb color, int size) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(theme::textFont(size));
  label->setStyleSheet(theme::textSheet(color));
  return label;
}

// Refused and Failed both carry the row's reason, but only Failed promises another attempt. There
// is no default case, so a compiler that checks enum switches can point out a state added later.
QString outcomeOf(const PeopleImport::Row& row) {
  using State = PeopleImport::State;
  switch (row.state) {
    case State::Ready:
      return QStringLiteral("Ready");
    case State::Skipped:
      return QStringLiteral("Will not be sent");
    case State::Created:
      return QStringLiteral("Created");
    case State::Refused:
      return QStringLiteral("Refused: ") + row.reason;
    case State::Failed:
      return QStringLiteral("Failed, will be sent again: ") + row.reason;
    case State::NotSent:
      return QStringLiteral("Not sent yet");
  }
  return {};
}

// A failure's own words: the decoder's or the file system's when it has them.
QString describe(const ErrorModel& error) {
  // The failure's detail wins when it is not empty; otherwise title and message are joined with a
  // space, and a missing message leaves the title alone.
  if (const Failure* f = error.failure(); f && !f->detail.isEmpty()) return f->detail;
  const QString title = error.title.value_or(QString());
  const QString message = error.message.value_or(QString());
  return message.isEmpty() ? title : title + QLatin1Char(' ') + message;
}

}  // namespace

// The import is built from _side, not from the moved-from parameter, so _side has to stay declared
// before _import in the class: members are initialised in declaration order.
CsvImportPanel::CsvImportPanel(PeopleSide side, QWidget* parent)
    : QWidget(parent), _side(std::move(side)), _import(_side.api.create) {
  setObjectName(QStringLiteral("csv-import"));
  setFixedWidth(760);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  const QStringList required = csvColumnsOf(_side.tableHeaders);
  // This table never gets rows: its header alone shows which columns the file needs.
  auto* columns = new QTableWidget(0, static_cast<int>(required.size()));
  columns->setObjectName(QStringLiteral("csv-columns"));
  columns->setHorizontalHeaderLabels(required);
  QFont header = theme::font(theme::text::kBody);
  header.setBold(true);
  header.setItalic(true);
  columns->horizontalHeader()->setFont(header);
  columns->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  columns->verticalHeader()->hide();
  // The height is the header plus the frame's top and bottom edges, so no empty body shows under
  // the column names.
  columns->setFixedHeight(columns->horizontalHeader()->sizeHint().height() + 2 * columns->frameWidth());
  columns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columns->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columns->setStyleSheet(
      QStringLiteral("QTableWidget { border: 1px solid %1; }").arg(theme::css(theme::kBorderGrey)));
  column->addWidget(columns);

  _progress = plainLabel(theme::kNavy, 13);
  _progress->setObjectName(QStringLiteral("csv-progress"));
  column->addWidget(_progress);
  _summary = plainLabel(theme::kNavy, 14);
  _summary->setObjectName(QStringLiteral("csv-summary"));
  column->addWidget(_summary);
  _skipped = plainLabel(theme::kRed, 13);
  _skipped->setObjectName(QStringLiteral("csv-skipped"));
  column->addWidget(_skipped);
  _message = plainLabel(theme::kBlack, 14);
  _message->setObjectName(QStringLiteral("csv-message"));
  // The selector matches the object name set just above; renaming one without the other loses the
  // background and padding.
  _message->setStyleSheet(
      QStringLiteral("QLabel#csv-message { background: %1; border-radius: 8px; padding: 10px; }")
          .arg(theme::css(theme::kLightRedHighlight)));
  _message->hide();
  column->addWidget(_message);

  // The line number comes first and the outcome last, around the required columns. Four required
  // columns make six in all, and sync relies on this layout when it subtracts two.
  QStringList rowHeaders{QStringLiteral("Line")};
  rowHeaders += required;
  rowHeaders << QStringLiteral("Outcome");
  _rows = new QTableWidget(0, static_cast<int>(rowHeaders.size()));
  _rows->setObjectName(QStringLiteral("csv-rows"));
  _rows->setHorizontalHeaderLabels(rowHeaders);
  QFont bold = theme::font(theme::text::kBody);
  bold.setBold(true);
  _rows->horizontalHeader()->setFont(bold);
  _rows->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Set after the call for all sections, which would otherwise override it; the outcome takes the
  // width that is left.
  _rows->horizontalHeader()->setSectionResizeMode(static_cast<int>(rowHeaders.size()) - 1,
                                                  QHeaderView::Stretch);
  _rows->verticalHeader()->hide();
  _rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _rows->setSelectionMode(QAbstractItemView::NoSelection);
  _rows->setWordWrap(true);
  _rows->setFixedHeight(240);
  column->addWidget(_rows);

  _importButton = new ActionButton(QStringLiteral("Import"), theme::kNavy, theme::kWhite,
                                   theme::kDialogButtonHeight, theme::kDialogButtonFontSize);
  _importButton->setObjectName(QStringLiteral("csv-import-button"));
  _importButton->setMinimumWidth(120);
  connect(_importButton, &BusyButton::triggered, this, &CsvImportPanel::startImport);
  column->addWidget(_importButton, 0, Qt::AlignLeft);
  column->addStretch(1);

  connect(&_import, &PeopleImport::changed, this, &CsvImportPanel::sync);
  // The first call puts the widgets in their state without a file: no progress, no summary and no
  // Import button.
  sync();
}

// Replaces the whole message box; an empty list clears and hides it.
void CsvImportPanel::showMessage(const QStringList& lines) {
  _message->setText(lines.join(QLatin1Char('\n')));
  _message->setVisible(!lines.isEmpty());
}

void CsvImportPanel::pickFile() {
  if (busy()) return;
  _reading = true;
  Q_EMIT busyChanged(true);
  sync();
  // The panel and api are passed as parameters, not captured, because parameters live in the
  // coroutine's frame while a temporary lambda's captures are gone after the first suspension. The
  // QPointer tells whether the panel was destroyed during the wait.
  [](QPointer<CsvImportPanel> panel, PeopleApi api) -> QCoro::Task<void> {
    const std::optional<ResultError<CsvFile>> read = co_await api.readCsv();
    if (!panel) co_return;
    panel->_reading = false;
    Q_EMIT panel->busyChanged(false);
    // A cancelled dialog changes nothing.
    if (!read) {
      panel->sync();
      co_return;
    }
    // A failed read shows its error but leaves the rows and name of the file loaded before in
    // place.
    if (!*read) {
      panel->showMessage({describe(read->error())});
      panel->sync();
      co_return;
    }
    // The count of the outgoing file is saved before setRows replaces its rows. If the first file
    // created 5 people, those 5 stay in _createdBefore while the second file is imported.
    panel->_createdBefore += panel->_import.created();
    panel->_fileName = QFileInfo(read->value().path).fileName();
    std::vector<PeopleImport::Row> rows;
    for (const CsvPerson& p : read->value().people) {
      PeopleImport::Row row;
      row.line = p.line;
      row.cells = p.cells;
      row.body = p.body;
      // An empty reason stands for a person the reader did not mark as skipped.
      row.reason = p.skipReason.value_or(QString());
      rows.push_back(std::move(row));
    }
    panel->showMessage({});
    // No sync follows here: the redraw comes through the import's changed signal. The file name is
    // set earlier so that this redraw already shows the new one.
    panel->_import.setRows(std::move(rows));
  }(this, _side.api);
}

void CsvImportPanel::startImport() {
  // Does nothing during a read or another run, or when no row is left to send.
  if (busy() || _import.sendable() == 0) return;
  Q_EMIT busyChanged(true);
  QCoro::Task<bool> run = _import.run();
  [](QPointer<CsvImportPanel> panel, QCoro::Task<bool> run) -> QCoro::Task<void> {
    const bool all = co_await std::move(run);
    if (!panel) co_return;
    Q_EMIT panel->busyChanged(false);
    const std::optional<ErrorModel>& failure = panel->_import.failure();
    // A run that completes can still hold refused rows. The imported signal, which closes the
    // dialog, is sent only without them, so that refusals stay readable in the table.
    if (all || !failure) {
      panel->sync();
      // Everyone in the file is in: the list shows them.
      if (all && panel->_import.count(PeopleImport::State::Refused) == 0) Q_EMIT panel->imported();
      co_return;
    }
    const PeopleImport::Row& row = panel->_import.rows()[panel->_import.stoppedAt().value_or(0)];
    QStringList lines;
    // Status 422 is a validation answer, so each field's message gets its own line. Other
    // failures, and a 422 without field messages, fall back to the row's reason.
    if (failure->code == 422) {
      for (const QString& key : row.errors.keys()) {
        if (const auto m = row.errors.get(key)) lines << QStringLiteral("Line %1: %2").arg(row.line).arg(*m);
      }
    }
    // The number is filled in before the text, so a percent sign inside the reason is not taken
    // for a placeholder.
    if (lines.isEmpty()) lines << QStringLiteral("Line %1: %2").arg(row.line).arg(row.reason);
    panel->showMessage(lines);
    panel->sync();
    // Validation errors stay in the panel, next to the rows they concern; other failures also show
    // in the host's snack bar.
    if (failure->code != 422 && panel->_snackHost) {
      SnackBar::hideCurrent(panel->_snackHost);
      SnackBar::showError(panel->_snackHost, *failure, kSnackDuration);
    }
  }(this, std::move(run));
}

// Rebuilds everything shown from the current state, so it can be called at any time and
// repeatedly.
void CsvImportPanel::sync() {
  if (_reading) {
    _progress->setText(QStringLiteral("Reading file…"));
  } else if (_import.running()) {
    _progress->setText(QStringLiteral("Uploading row %1 of %2…").arg(_import.done()).arg(_import.total()));
  }
  _progress->setVisible(_reading || _import.running());

  const auto& rows = _import.rows();
  const bool loaded = !_fileName.isEmpty();
  _summary->setVisible(loaded);
  if (loaded) {
    const int skipped = _import.count(PeopleImport::State::Skipped);
    const int created = _import.created();
    // The first number is every row not skipped, whatever its later outcome: 10 rows with 2
    // skipped read "8 of 10".
    QString text = QStringLiteral("%1: %2 of %3 people ready to import")
                       .arg(_fileName)
                       .arg(rows.size() - static_cast<std::size_t>(skipped))
                       .arg(rows.size());
    if (skipped > 0) text += QStringLiteral(", %1 will not be sent").arg(skipped);
    if (created > 0) text += QStringLiteral("; %1 created so far").arg(created);
    _summary->setText(text + QLatin1Char('.'));
  }

  QStringList skippedLines;
  for (const auto& row : rows) {
    if (row.state == PeopleImport::State::Skipped)
      skippedLines << QStringLiteral("Line %1: %2").arg(row.line).arg(row.reason);
  }
  _skipped->setText(skippedLines.join(QLatin1Char('\n')));
  _skipped->setVisible(!skippedLines.isEmpty());

  _rows->setRowCount(static_cast<int>(rows.size()));
  // Leaves out the line and outcome columns, giving the number of cells taken from the file.
  const int cells = _rows->columnCount() - 2;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const PeopleImport::Row& row = rows[static_cast<std::size_t>(r)];
    _rows->setItem(r, 0, new QTableWidgetItem(QString::number(row.line)));
    for (int c = 0; c < cells; ++c) {
      // A row with too few cells yields empty text here. The last file column is treated as the
      // password, so it must stay last in tableHeaders. Its mask has eight bullets whatever the
      // real length, and an empty password stays visibly empty.
      QString text = row.cells.value(c);
      // Passwords never show; other cells are cut to keep the table readable.
      if (c == cells - 1 && !text.isEmpty()) text = QString(8, QChar(0x2022));
      if (text.size() > kShownCellLength) text = text.left(kShownCellLength) + QChar(0x2026);
      _rows->setItem(r, c + 1, new QTableWidgetItem(text));
    }
    // setItem hands the item to the table, which deletes the one it replaces, so repeated redraws
    // do not pile up items.
    auto* outcome = new QTableWidgetItem(outcomeOf(row));
    outcome->setToolTip(outcome->text());
    const bool bad = row.state == PeopleImport::State::Skipped || row.state == PeopleImport::State::Refused ||
                     row.state == PeopleImport::State::Failed;
    outcome->setForeground(theme::color(bad                                         ? theme::kRed
                                        : row.state == PeopleImport::State::Created ? theme::kGreen
                                                                                    : theme::kBlack));
    _rows->setItem(r, cells + 1, outcome);
  }
  _rows->resizeRowsToContents();
  _importButton->setVisible(loaded && _import.sendable() > 0);
  _importButton->setLoading(_import.running());
  _importButton->setPressDisabled(busy());
}

// The side only decides which panel is made. onClosed runs on accept and on cancel alike, because
// finished covers both, so people created before a cancelled or stopped import are still reported.
PopupForm* openCsvImportDialog(const PeopleSide& side, QWidget* parent, std::function<void(int)> onClosed) {
  auto* panel = side.students ? static_cast<CsvImportPanel*>(new AddStudentsFromCSVFile)
                              : static_cast<CsvImportPanel*>(new AddTeachersFromCSVFile);
  panel->setSnackHost(parent);
  auto* dialog = new PopupForm(
      QStringLiteral("Required CSV Columns"), panel, [panel](QDialog*) { panel->pickFile(); },
      QStringLiteral("Pick a File"), parent);
  dialog->setObjectName(QStringLiteral("csv-import-dialog"));
  // The dialog deletes itself after closing, and open returns at once, so the caller must not keep
  // the returned pointer beyond that.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(panel, &CsvImportPanel::busyChanged, dialog, [dialog, panel](bool busy) {
    dialog->setLoading(busy);
    // Only the reading spins in "Pick a File"; an import spins in "Import".
    if (busy && panel->import().running()) dialog->submitButton()->setLoading(false);
  });
  QObject::connect(panel, &CsvImportPanel::imported, dialog, &QDialog::accept);
  QPointer<CsvImportPanel> watched = panel;
  QObject::connect(dialog, &QDialog::finished, dialog, [watched, onClosed = std::move(onClosed)] {
    if (watched && onClosed) onClosed(watched->createdTotal());
  });
  dialog->open();
  return dialog;
}

}  // namespace ovk::admin
