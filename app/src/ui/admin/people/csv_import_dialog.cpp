#include "ui/admin/people/csv_import_dialog.h"

#include "core/services/service_support.h"
#include "core/shared/helpers/csv_decoder.h"
#include "ui/admin/people/people_messages.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/popup_form/popup_form.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/shared/components/style/theme.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ovk::admin {

namespace {

const QString kImportCancelled = QStringLiteral("Import cancelled");
const QString kImportIncomplete = QStringLiteral("Import incomplete");

constexpr int kShownCellLength = 40;
constexpr int kPanelWidth = 760;
// Around a table cell's text.
constexpr int kCellPadding = 12;
// The least of the panel's scrolling part a short window leaves.
constexpr int kLeastScrollHeight = 120;
// Between the dialog and its window's edges.
constexpr int kWindowGap = 16;

// A scroll area that asks for its content's whole height at the panel's
// width: the dialog gives it less only when the window has no more room.
class ContentScroll final : public QScrollArea {
 public:
  explicit ContentScroll(QWidget* content) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // The dialog's white shows through.
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
  }
  QSize sizeHint() const override {
    const QWidget* content = widget();
    const int height =
        content->hasHeightForWidth() ? content->heightForWidth(kPanelWidth) : content->sizeHint().height();
    return {kPanelWidth, height};
  }
  QSize minimumSizeHint() const override { return {kPanelWidth, kLeastScrollHeight}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The content's height changed: so did what this asks for.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

// Keeps a dialog inside the window it opens over: as tall as its content
// asks, at most the window's height less a gap at each edge (its content
// scrolls beyond that), and moved back inside whenever it would leave it.
class InsideWindow final : public QObject {
 public:
  InsideWindow(QWidget* dialog, QWidget* window) : QObject(dialog), _dialog(dialog), _window(window) {
    dialog->installEventFilter(this);
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((watched == _dialog && (type == QEvent::LayoutRequest || type == QEvent::Show)) ||
        (watched == _window && (type == QEvent::Resize || type == QEvent::Move))) {
      // After the layouts have taken the change in.
      if (!_pending) {
        _pending = true;
        QMetaObject::invokeMethod(
            this, [this] { fit(); }, Qt::QueuedConnection);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    _pending = false;
    if (!_window || !_dialog->isVisible()) return;
    const QRect area(_window->mapToGlobal(QPoint(0, 0)), _window->size());
    // The window's frame around the dialog, where it has one.
    const int frame = _dialog->frameGeometry().height() - _dialog->height();
    const int room = std::max(area.height() - 2 * kWindowGap - frame, _dialog->minimumSizeHint().height());
    _dialog->setMaximumHeight(room);
    const int height = std::min(_dialog->sizeHint().height(), room);
    if (_dialog->height() != height) _dialog->resize(_dialog->width(), height);
    const QRect at = _dialog->frameGeometry();
    const int x = std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - at.width()));
    const int y = std::clamp(at.y(), area.top() + kWindowGap,
                             std::max(area.top() + kWindowGap, area.bottom() + 1 - kWindowGap - at.height()));
    if (QPoint(x, y) != at.topLeft()) _dialog->move(x, y);
  }

  QWidget* _dialog;
  QPointer<QWidget> _window;
  bool _pending = false;
};

QLabel* plainLabel(QRgb color, int size) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(theme::textFont(size));
  label->setStyleSheet(theme::textSheet(color));
  return label;
}

QString outcomeOf(const PeopleImport& import, std::size_t row) {
  using State = PeopleImport::State;
  switch (import.state(row)) {
    case State::Ready:
      return QStringLiteral("Ready");
    case State::Skipped:
      return QStringLiteral("Will not be sent");
    case State::Created:
      return QStringLiteral("Created");
    case State::Refused:
      return QStringLiteral("Refused: ") + import.reason(row);
    case State::Failed:
      return QStringLiteral("Failed, will be sent again: ") + import.reason(row);
    case State::Unknown:
      return QStringLiteral("No answer; checked before it is sent again: ") + import.reason(row);
    case State::NotSent:
      return QStringLiteral("Not sent yet");
  }
  return {};
}

QRgb outcomeColor(PeopleImport::State state) {
  using State = PeopleImport::State;
  switch (state) {
    case State::Skipped:
    case State::Refused:
    case State::Failed:
    case State::Unknown:
      return theme::kRed;
    case State::Created:
      return theme::kGreen;
    default:
      return theme::kBlack;
  }
}

// What the refresh waits for at most: progress shows ten times a second
// however fast the rows go. Each refresh lays the changed labels out and
// draws them again; once a frame, that was a sixth of a fast import's
// interface thread.
constexpr int kRefreshMs = 100;

// A failure's own words: the decoder's or the file system's when it has them.
QString describe(const ErrorModel& error) {
  if (const Failure* f = error.failure(); f && !f->detail.isEmpty()) return f->detail;
  const QString title = error.title.value_or(QString());
  const QString message = error.message.value_or(QString());
  return message.isEmpty() ? title : title + QLatin1Char(' ') + message;
}

// What a file that cannot be imported shows: its name and the cause, and for
// text that is not UTF-8 how to save it so.
QString refusalText(const QString& path, const ErrorModel& error) {
  const QString cause = describe(error);
  if (path.isEmpty()) return cause;
  QString text = QStringLiteral("“%1” cannot be imported. %2").arg(QFileInfo(path).fileName(), cause);
  if (const Failure* f = error.failure(); f && f->detail == CsvDecoder::kNotUtf8) {
    text += QStringLiteral(
        " Open it in your spreadsheet program, save it again as CSV with the UTF-8 encoding, and pick the "
        "saved file.");
  }
  return text;
}

// The first few rows that will not be sent, by line; the rest counted.
QString skippedText(const CsvFile& file, int skipped) {
  QStringList lines;
  for (std::size_t i = 0; i < file.people() && lines.size() < CsvImportPanel::kListedSkipped; ++i) {
    if (const auto why = file.skipReason(i))
      lines << QStringLiteral("Line %1: %2").arg(file.line(i)).arg(*why);
  }
  if (skipped > lines.size())
    lines << QStringLiteral("…and %1 more lines that will not be sent.").arg(skipped - lines.size());
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

CsvImportPanel::CsvImportPanel(PeopleSide side, QWidget* parent)
    : QWidget(parent), _side(std::move(side)), _import(_side.api.create, _side.api.exists) {
  setObjectName(QStringLiteral("csv-import"));
  setFixedWidth(kPanelWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(10);

  // All but "Import" scrolls once the window has no more room to give.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  const QStringList required = csvColumnsOf(_side.tableHeaders);
  column->addWidget(columnsHeader(required));
  addStatusLines(column);
  column->addWidget(rowsTable(required));
  column->addStretch(1);
  _scroll = new ContentScroll(content);
  _scroll->setObjectName(QStringLiteral("csv-scroll"));
  outer->addWidget(_scroll, 1);

  _importButton = new ActionButton(QStringLiteral("Import"), theme::kNavy, theme::kWhite,
                                   theme::kDialogButtonHeight, theme::kDialogButtonFontSize);
  _importButton->setObjectName(QStringLiteral("csv-import-button"));
  _importButton->setMinimumWidth(120);
  connect(_importButton, &BusyButton::triggered, this, &CsvImportPanel::startImport);
  outer->addWidget(_importButton, 0, Qt::AlignLeft);

  _refresh.setSingleShot(true);
  _refresh.setInterval(kRefreshMs);
  connect(&_refresh, &QTimer::timeout, this, &CsvImportPanel::sync);
  connect(&_import, &PeopleImport::changed, this, [this] {
    if (!_refresh.isActive()) _refresh.start();
  });
  sync();
}

// The columns a file must have, as an empty table's header.
QTableWidget* CsvImportPanel::columnsHeader(const QStringList& required) {
  auto* columns = new QTableWidget(0, static_cast<int>(required.size()));
  columns->setObjectName(QStringLiteral("csv-columns"));
  columns->setHorizontalHeaderLabels(required);
  QFont header = theme::font(theme::text::kBody);
  header.setBold(true);
  header.setItalic(true);
  columns->horizontalHeader()->setFont(header);
  columns->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  columns->verticalHeader()->hide();
  columns->setFixedHeight(columns->horizontalHeader()->sizeHint().height() + 2 * columns->frameWidth());
  columns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columns->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  columns->setStyleSheet(theme::tableFrameSheet(theme::kBorderGrey));
  return columns;
}

// The progress, the summary, the skipped lines and the message, one under the other.
void CsvImportPanel::addStatusLines(QVBoxLayout* column) {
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
  _message->setStyleSheet(
      QStringLiteral("QLabel#csv-message { background: %1; border-radius: 8px; padding: 10px; }")
          .arg(theme::css(theme::kLightRedHighlight)));
  _message->hide();
  column->addWidget(_message);
}

// The file's rows: each line's number, its fields and its outcome.
QTableWidget* CsvImportPanel::rowsTable(const QStringList& required) {
  QStringList rowHeaders{QStringLiteral("Line")};
  rowHeaders += required;
  rowHeaders << QStringLiteral("Outcome");
  _rows = new QTableWidget(0, static_cast<int>(rowHeaders.size()));
  _rows->setObjectName(QStringLiteral("csv-rows"));
  _rows->setHorizontalHeaderLabels(rowHeaders);
  QFont bold = theme::font(theme::text::kBody);
  bold.setBold(true);
  _rows->horizontalHeader()->setFont(bold);
  // Measured once a file is shown, not on every change of an outcome.
  _rows->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  _rows->horizontalHeader()->setSectionResizeMode(static_cast<int>(rowHeaders.size()) - 1,
                                                  QHeaderView::Stretch);
  _rows->verticalHeader()->hide();
  _rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _rows->setSelectionMode(QAbstractItemView::NoSelection);
  _rows->setWordWrap(true);
  _rows->setFixedHeight(240);
  _rows->setStyleSheet(theme::tableFrameSheet(theme::kBorderGrey));
  fitColumns();
  return _rows;
}

// The columns as wide as their headings and the rows shown; the last, which
// stretches, takes what is left, never less than its outcomes need up to a
// third of the width: where the cells would leave it less, the widest give
// way first, down to their headings, and their text ends in an ellipsis.
void CsvImportPanel::fitColumns() {
  QHeaderView* header = _rows->horizontalHeader();
  const int last = _rows->columnCount() - 1;
  std::vector<int> wanted;
  std::vector<int> least;
  for (int c = 0; c < last; ++c) {
    _rows->resizeColumnToContents(c);
    wanted.push_back(header->sectionSize(c));
    least.push_back(header->sectionSizeHint(c));
  }
  // With both scroll bars shown, the narrowest the table's view gets.
  const int bar = _rows->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _rows);
  // The outcomes keep the width they need, up to a third of the table.
  int told = 0;
  for (int r = 0; r < _rows->rowCount(); ++r) {
    if (const QTableWidgetItem* item = _rows->item(r, last))
      told = std::max(told, _rows->fontMetrics().horizontalAdvance(item->text()) + kCellPadding);
  }
  const int outcome = std::max(header->sectionSizeHint(last), std::min(told, kPanelWidth / 3));
  const int room = kPanelWidth - 2 * _rows->frameWidth() - 2 * bar - outcome;
  const auto widthUnder = [&](int cap) {
    int sum = 0;
    for (std::size_t c = 0; c < wanted.size(); ++c) sum += std::max(least[c], std::min(wanted[c], cap));
    return sum;
  };
  const int widest = *std::max_element(wanted.begin(), wanted.end());
  if (widthUnder(widest) <= room) return;
  // The largest cap that fits.
  int fits = 0;
  for (int lo = 0, hi = widest; lo <= hi;) {
    const int mid = (lo + hi) / 2;
    if (widthUnder(mid) <= room) {
      fits = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  for (int c = 0; c < last; ++c) {
    const auto k = static_cast<std::size_t>(c);
    header->resizeSection(c, std::max(least[k], std::min(wanted[k], fits)));
  }
}

void CsvImportPanel::showMessage(const QStringList& lines) {
  _message->setText(lines.join(QLatin1Char('\n')));
  _message->setVisible(!lines.isEmpty());
}

void CsvImportPanel::pickFile() {
  if (busy()) return;
  _reading = true;
  Q_EMIT busyChanged(true);
  sync();
  [](QPointer<CsvImportPanel> panel, PeopleApi api) -> QCoro::Task<void> {
    std::optional<PickedCsv> picked = co_await api.readCsv();
    std::shared_ptr<const CsvFile> file;
    std::optional<PeopleImport::Rows> rows;
    QString skipped;
    if (picked && picked->read) {
      file = std::make_shared<const CsvFile>(std::move(picked->read).value());
      // A file of a million rows is counted and searched for its skipped
      // rows off the UI thread as well.
      std::function<void()> work = [&] {
        rows.emplace(file->ready);
        skipped = skippedText(*file, rows->counts[static_cast<std::size_t>(PeopleImport::State::Skipped)]);
      };
      co_await service::onWorkerThread(std::move(work));
    }
    if (!panel) co_return;
    panel->_reading = false;
    Q_EMIT panel->busyChanged(false);
    // A cancelled dialog changes nothing.
    if (!picked) {
      panel->sync();
      co_return;
    }
    if (!picked->read) {
      panel->refuse(picked->path, picked->read.error());
      co_return;
    }
    panel->forgetFile();
    panel->_file = file;
    panel->_fileName = QFileInfo(file->path).fileName();
    panel->showMessage({});
    panel->_import.setRows(std::move(*rows), [file](std::size_t i) { return file->body(i); });
    panel->fillPreview(skipped);
  }(this, _side.api);
}

void CsvImportPanel::forgetFile() {
  _createdBefore += _import.created();
  if (_fileImported)
    _meantBefore += static_cast<int>(_import.size()) - _import.count(PeopleImport::State::Skipped);
  _fileImported = false;
  _file.reset();
  _fileName.clear();
}

int CsvImportPanel::meantTotal() const {
  const int shown = static_cast<int>(_import.size()) - _import.count(PeopleImport::State::Skipped);
  return _meantBefore + (_fileImported ? shown : 0);
}

std::optional<ImportReport> CsvImportPanel::report() const {
  const int created = createdTotal();
  if (created == 0) return std::nullopt;
  const int meant = meantTotal();
  if (created >= meant)
    return ImportReport{kSuccessTitle, _side.addedMany(created), CustomSnackBarType::success()};
  const QString added = _side.addedOf(created, meant) + QLatin1Char('.');
  if (_import.cancelled()) return ImportReport{kImportCancelled, added, CustomSnackBarType::help()};
  if (const std::optional<ErrorModel>& failure = _import.failure()) {
    const QString why = _import.reason(_import.stoppedAt().value_or(0));
    return ImportReport{failure->title.value_or(QString()),
                        why.isEmpty() ? added : added + QLatin1Char(' ') + why,
                        failure->type.value_or(CustomSnackBarType::danger()), failure->sessionEnded};
  }
  return ImportReport{kImportIncomplete, added, CustomSnackBarType::danger()};
}

void CsvImportPanel::refuse(const QString& path, const ErrorModel& error) {
  // What showed was the file before's: it goes, so the message reads as this file's.
  forgetFile();
  _import.setRows(PeopleImport::Rows(std::vector<bool>()), {});
  _rows->setRowCount(0);
  fitColumns();
  _skipped->clear();
  _skipped->hide();
  showMessage({refusalText(path, error)});
  sync();
}

void CsvImportPanel::fillPreview(const QString& skipped) {
  const std::size_t shown = std::min<std::size_t>(_file->people(), kPreviewRows);
  _rows->setRowCount(static_cast<int>(shown));
  const int cells = _rows->columnCount() - 2;
  for (std::size_t r = 0; r < shown; ++r) {
    const int row = static_cast<int>(r);
    const QStringList values = _file->cells(r);
    _rows->setItem(row, 0, new QTableWidgetItem(QString::number(_file->line(r))));
    for (int c = 0; c < cells; ++c) {
      QString text = values.value(c);
      // Passwords never show; other cells are cut to keep the table readable.
      if (c == cells - 1 && !text.isEmpty()) text = QString(8, QChar(0x2022));
      if (text.size() > kShownCellLength) text = text.left(kShownCellLength) + QChar(0x2026);
      _rows->setItem(row, c + 1, new QTableWidgetItem(text));
    }
    _rows->setItem(row, cells + 1, new QTableWidgetItem);
  }

  _skipped->setText(skipped);
  _skipped->setVisible(!skipped.isEmpty());
  sync();
  fitColumns();
  _rows->resizeRowsToContents();
}

void CsvImportPanel::startImport() {
  if (busy() || _import.sendable() == 0) return;
  _fileImported = true;
  QCoro::Task<bool> run = _import.run();
  Q_EMIT busyChanged(true);
  // The button spins at once, not at the first refresh.
  sync();
  [](QPointer<CsvImportPanel> panel, QCoro::Task<bool> run) -> QCoro::Task<void> {
    const bool all = co_await std::move(run);
    if (!panel) co_return;
    Q_EMIT panel->busyChanged(false);
    panel->sync();
    // Once a run, the outcomes it told have their room.
    panel->fitColumns();
    panel->_rows->resizeRowsToContents();
    // Everyone in the file is in: the list shows them.
    if (all && panel->_import.count(PeopleImport::State::Refused) == 0) {
      Q_EMIT panel->imported();
      co_return;
    }
    if (!all) panel->tellStop();
  }(this, std::move(run));
}

void CsvImportPanel::tellStop() {
  const QString added = _side.addedOf(createdTotal(), meantTotal());
  if (_import.cancelled()) {
    showMessage({kImportCancelled + QStringLiteral(": ") + added + QLatin1Char('.')});
    return;
  }
  const std::optional<ErrorModel>& failure = _import.failure();
  if (!failure) return;
  const std::size_t stopped = _import.stoppedAt().value_or(0);
  const int line = _file ? _file->line(stopped) : 0;
  QStringList lines;
  if (failure->code == 422) {
    const LaravelErrors errors = _import.errors(stopped);
    for (const QString& key : errors.keys()) {
      if (const auto m = errors.get(key)) lines << QStringLiteral("Line %1: %2").arg(line).arg(*m);
    }
  }
  if (lines.isEmpty()) lines << QStringLiteral("Line %1: %2").arg(line).arg(_import.reason(stopped));
  showMessage(lines);
  if (failure->code == 422 || !_snackHost) return;
  // Whoever was added is counted with the failure, as the table page does.
  ErrorModel told = *failure;
  if (createdTotal() > 0) told.message = added + QStringLiteral(". ") + told.message.value_or(QString());
  SnackBar::hideCurrent(_snackHost);
  SnackBar::showError(_snackHost, told, kPeopleSnackDuration);
}

void CsvImportPanel::cancelImport() {
  if (!_import.running() || _import.stopping()) return;
  _import.stop();
  // Cancel has done what it can until the row in flight is done.
  Q_EMIT busyChanged(true);
  sync();
}

void CsvImportPanel::sync() {
  _refresh.stop();
  // Nobody is created yet: the file is still being read and sent.
  if (_import.stopping()) {
    _progress->setText(QStringLiteral("Stopping after the row being sent…"));
  } else if (_reading || (_import.running() && _import.done() == 0)) {
    _progress->setText(QStringLiteral("Reading file…"));
  } else if (_import.running()) {
    _progress->setText(QStringLiteral("Uploading row %1 of %2…").arg(_import.done()).arg(_import.total()));
  }
  _progress->setVisible(_reading || _import.running());

  const bool loaded = _file != nullptr;
  _summary->setVisible(loaded);
  if (loaded) {
    const int people = static_cast<int>(_import.size());
    const int skipped = _import.count(PeopleImport::State::Skipped);
    const int created = _import.created();
    QString text = QStringLiteral("%1: %2 of %3 people ready to import")
                       .arg(_fileName)
                       .arg(people - skipped)
                       .arg(people);
    if (skipped > 0) text += QStringLiteral(", %1 will not be sent").arg(skipped);
    if (created > 0) text += QStringLiteral("; %1 created so far").arg(created);
    _summary->setText(text + QLatin1Char('.'));
  }

  // Only the rows shown: their outcomes.
  const int outcomeColumn = _rows->columnCount() - 1;
  for (int r = 0; r < _rows->rowCount(); ++r) {
    QTableWidgetItem* outcome = _rows->item(r, outcomeColumn);
    const auto row = static_cast<std::size_t>(r);
    const QString text = outcomeOf(_import, row);
    if (outcome->text() == text) continue;
    outcome->setText(text);
    outcome->setToolTip(plainToolTip(text));
    outcome->setForeground(theme::color(outcomeColor(_import.state(row))));
  }
  _importButton->setVisible(loaded && _import.sendable() > 0);
  _importButton->setLoading(_import.running());
  _importButton->setPressDisabled(busy());
  // While the next file is read, the spinning "Pick a File" tells why.
  _importButton->setDimmed(_reading);
}

PopupForm* openCsvImportDialog(const PeopleSide& side, QWidget* parent,
                               std::function<void(std::optional<ImportReport>)> onClosed) {
  auto* panel = side.students ? static_cast<CsvImportPanel*>(new AddStudentsFromCSVFile)
                              : static_cast<CsvImportPanel*>(new AddTeachersFromCSVFile);
  panel->setSnackHost(parent);
  auto* dialog = new PopupForm(
      QStringLiteral("Required CSV Columns"), panel, [panel](QDialog*) { panel->pickFile(); },
      QStringLiteral("Pick a File"), parent);
  dialog->setObjectName(QStringLiteral("csv-import-dialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(panel, &CsvImportPanel::busyChanged, dialog, [dialog, panel](bool busy) {
    // Only the reading spins in "Pick a File"; an import spins in "Import",
    // and "Pick a File" looks as inert as it is meanwhile. Cancel and Escape
    // stop an import, once.
    const bool importing = busy && !panel->reading();
    if (importing && !panel->import().stopping()) {
      QPointer<CsvImportPanel> stopped = panel;
      dialog->setLoadingStoppable([stopped] {
        if (stopped) stopped->cancelImport();
      });
    } else {
      dialog->setLoading(busy);
    }
    if (importing) dialog->submitButton()->setLoading(false);
    dialog->submitButton()->setDimmed(importing);
  });
  new InsideWindow(dialog, parent->window());
  QObject::connect(panel, &CsvImportPanel::imported, dialog, &QDialog::accept);
  QPointer<CsvImportPanel> watched = panel;
  QObject::connect(dialog, &QDialog::finished, dialog, [watched, onClosed = std::move(onClosed)] {
    if (watched && onClosed) onClosed(watched->report());
  });
  dialog->open();
  return dialog;
}

}  // namespace ovk::admin
