/*
 * Shows one subject's download as a panel that follows the steps of its flow. Change signals are
 * gathered by scheduleSync() into one sync(), which swaps the upper body to suit the step and then
 * refreshes the results below. run() starts or repeats the flow, one run at a time, and the
 * buttons of the space prompt and the error body lead back into it. On success leave() shows the
 * snack bar and calls the close callback.
 */
#include "ui/student/screens/downloads/download_content.h"

#include "core/platform/scope/app_scope.h"
#include "core/providers/class_provider.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"
#include "ui/student/shared/components/downloads/delete_files_widget.h"
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"
#include "ui/student/shared/components/downloads/download_progress_views.h"
#include "ui/student/shared/components/downloads/download_scope.h"
#include "ui/student/shared/components/downloads/held_placement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr int kPanelWidth = 700;
constexpr int kTableHeight = 250;

QString textFor(const std::optional<QString>& step) {
  // No step yet means that the flow hasn't reported one, as before the first run.
  if (!step) return QStringLiteral("Please wait ...");
  if (*step == QLatin1String("update-content")) return QStringLiteral("Updating content from server");
  // Any other name ends up here, so a new step of the flow shows this text until it gets a case of
  // its own. The steps with their own body are taken out earlier, in bodyFor().
  return QStringLiteral("Retrieving all downloadable files");
}

}  // namespace

// The results are copied into table items once, here. A table never follows later changes;
// syncResults() builds a new one instead.
AllStats::AllStats(const std::vector<student::DownloadStats>& stats, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("allStats"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _table = new QTableWidget(static_cast<int>(stats.size()), 3, this);
  _table->setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Status")});
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setFrameShape(QFrame::NoFrame);
  // The description takes the width that the other columns leave.
  _table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  _table->setStyleSheet(QStringLiteral("QTableWidget { background: %1; color: %2; }")
                            .arg(theme::css(theme::kWhite), theme::css(theme::kBlack)));
  for (int i = 0; i < static_cast<int>(stats.size()); ++i) {
    const auto& s = stats[static_cast<std::size_t>(i)];
    _table->setItem(i, 0, new QTableWidgetItem(s.title));
    _table->setItem(i, 1, new QTableWidgetItem(s.description));
    auto* status = new QTableWidgetItem(s.success ? QStringLiteral("Ok") : QStringLiteral("Failed"));
    status->setForeground(theme::color(s.success ? theme::kGreen : theme::kRed));
    _table->setItem(i, 2, status);
  }
  // Measured after the rows are filled, because the width comes from the names in them.
  _table->resizeColumnToContents(0);
  column->addWidget(_table);
}

DownloadContent::DownloadContent(AppScope& scope, qint64 classId, qint64 subjectId,
                                 std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      _scope(&scope),
      _close(std::move(close)),
      _flow(new student::DownloadContentFlow(scope.get<ClassProvider>(), classId, subjectId, this)) {
  setObjectName(QStringLiteral("download"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* ground = new TiledBackground(TiledBackground::kPageOpacity, this);
  outer->addWidget(ground);
  auto* panel = new QFrame(ground);
  panel->setObjectName(QStringLiteral("contentPanel"));
  panel->setStyleSheet(theme::panelSheet(QStringLiteral("contentPanel"), theme::kNavy));
  panel->setFixedWidth(kPanelWidth);
  // Centred when it first shows; its top stays as the results open below, so Stats stays under the pointer.
  new HeldPlacement(panel, ground);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  _bodyLayout = new QVBoxLayout();
  column->addLayout(_bodyLayout);
  // Both result parts must exist before the first sync() below, which sets their visibility and
  // text.
  column->addLayout(resultsRow(panel));
  column->addWidget(resultsBox(panel));

  // Changes go through the scheduler, not straight to sync(), as a sync may replace the whole
  // body.
  connect(_flow, &Notifier::changed, this, &DownloadContent::scheduleSync);
  _flow->onSucceeded = [this] { leave(); };
  sync();
}

// "Stats" at the left, "<n> Failed" at the right: each opens its table.
QHBoxLayout* DownloadContent::resultsRow(QWidget* panel) {
  auto* row = new QHBoxLayout();
  _stats = new QPushButton(QStringLiteral("Stats"), panel);
  _stats->setObjectName(QStringLiteral("stats"));
  _stats->setFixedWidth(120);
  _stats->setIcon(theme::icon(QStringLiteral("query_stats"), theme::color(theme::kWhite), 24));
  _stats->setIconSize(QSize(24, 24));
  _stats->setFont(theme::font(theme::text::kTextButton));
  _stats->setStyleSheet(theme::textButtonSheet(theme::kWhite, theme::kWhitePress));
  _stats->setCursor(Qt::PointingHandCursor);
  _failed = new QPushButton(panel);
  _failed->setObjectName(QStringLiteral("failed"));
  _failed->setFont(theme::textFont(20));
  _failed->setStyleSheet(theme::textButtonSheet(theme::kRed, theme::kWhitePress));
  _failed->setCursor(Qt::PointingHandCursor);
  row->addWidget(_stats);
  row->addStretch(1);
  row->addWidget(_failed);
  // The two switches are independent and may both be on; syncResults() decides which table is
  // seen. If "Stats" was on before the failed results opened, it shows again once those are
  // closed.
  connect(_stats, &QPushButton::clicked, this, [this] {
    _showStats = !_showStats;
    sync();
  });
  connect(_failed, &QPushButton::clicked, this, [this] {
    _showFailed = !_showFailed;
    sync();
  });
  return row;
}

// The white box below the row that holds the table asked for.
QWidget* DownloadContent::resultsBox(QWidget* panel) {
  _tableBox = new QFrame(panel);
  _tableBox->setObjectName(QStringLiteral("statsBox"));
  _tableBox->setStyleSheet(theme::panelSheet(QStringLiteral("statsBox"), theme::kWhite, 4));
  _tableBox->setFixedHeight(kTableHeight);
  _tableLayout = new QVBoxLayout(_tableBox);
  _tableLayout->setContentsMargins(4, 4, 4, 4);
  return _tableBox;
}

DownloadContent::~DownloadContent() = default;

void DownloadContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A page can be shown more than once, but only the first show starts the download. The zero
  // timer lets the show event finish before the flow begins.
  if (_started) return;
  _started = true;
  QTimer::singleShot(0, this, [this] { run(false); });
}

void DownloadContent::run(bool again) {
  // A second request during a run is dropped, so two runs never work on the flow at once.
  if (_running) return;
  _running = true;
  // Failures of the previous run are folded away; the end of this run opens them again if it stops
  // in error.
  _showFailed = false;
  // Page and flow are passed as guarded parameters, which the coroutine keeps across its
  // suspensions. Capturing `this` would leave it with a dead lambda and perhaps a dead page.
  [](QPointer<DownloadContent> self, QPointer<student::DownloadContentFlow> flow,
     bool retry) -> QCoro::Task<void> {
    if (!flow) co_return;
    if (retry)
      co_await flow->tryAgain();
    else
      co_await flow->start();
    // The page may have been closed during the wait, so this check has to come before any use of
    // its members.
    if (!self) co_return;
    // Cleared before the sync, so that a "Try Again" in the new body finds the way free.
    self->_running = false;
    // The failed results open by themselves when the run ends in error.
    if (flow->step() == QStringLiteral("error")) self->_showFailed = true;
    self->sync();
  }(this, _flow, again);
}

void DownloadContent::leave() {
  // The window is looked up first and the close callback comes last, because that callback may
  // take the page away. The snack bar belongs to the window and not to the page.
  QWidget* under = window();
  SnackBar::hideCurrent(under);
  SnackBar::show(under, QStringLiteral("Success."),
                 QStringLiteral("All files have been successfully downloaded."),
                 CustomSnackBarType::success(), std::chrono::seconds(10));
  if (_close) _close();
}

// Copies the failures in the order of the flow's results, so the caller's list doesn't depend on
// the flow's own list staying unchanged.
std::vector<student::DownloadStats> DownloadContent::failedStats() const {
  std::vector<student::DownloadStats> failed;
  for (const auto& s : _flow->stats())
    if (!s.success) failed.push_back(s);
  return failed;
}

void DownloadContent::scheduleSync() {
  // Many change signals within one pass of the event loop, as from fast progress, end in a single
  // rebuild.
  if (_syncScheduled) return;
  _syncScheduled = true;
  QTimer::singleShot(0, this, [this] { sync(); });
}

void DownloadContent::sync() {
  // Cleared at the start, so a change reported during this sync schedules another one.
  _syncScheduled = false;
  const std::optional<QString>& step = _flow->step();
  // The body is rebuilt when the step changes, and at each sync in the three steps whose body
  // shows figures, since those are handed over when it is made. A plain text body stays as it is
  // while its step lasts.
  const bool structural = !_body || step != _bodyStep || step == QStringLiteral("download-files") ||
                          step == QStringLiteral("error") || step == QStringLiteral("available-space");
  if (structural) {
    if (_body) {
      _bodyLayout->removeWidget(_body);
      _body->hide();
      // Not deleted at once: the sync may have been set off by a button inside this body, whose
      // signal is still being handled.
      _body->deleteLater();
    }
    _body = bodyFor(step);
    _body->setObjectName(QStringLiteral("body"));
    _bodyStep = step;
    _bodyLayout->addWidget(_body);
  }
  syncResults();
}

// What the panel shows above the results at `step`.
QWidget* DownloadContent::bodyFor(const std::optional<QString>& step) {
  const auto& f = *_flow;
  if (step == QStringLiteral("available-space")) return spacePrompt();
  if (step == QStringLiteral("download-files"))
    return new DownloadProgress(f.totalSize(), f.downloadedSize(), false, false, this);
  if (step == QStringLiteral("error")) return errorBody();
  return new TextUpdates(textFor(step), this);
}

// Too little space: try again, cancel, or free space by deleting files.
QWidget* DownloadContent::spacePrompt() {
  const auto& f = *_flow;
  auto* prompt = new DeleteOvkFilesWidget(this);
  // The figures are those of this moment; a later sync in the same step makes a new prompt with
  // new ones.
  prompt->setState(false, f.totalSize(), f.disk(), f.hasLocalFiles());
  prompt->onTryAgain = [this] { run(true); };
  prompt->onCancel = [this] {
    if (_close) _close();
  };
  prompt->onDelete = [this](qint64 spaceNeeded) {
    // The scope is held by a guarded pointer and may be gone by the time the button is pressed.
    if (!_scope) return;
    // The space still needed goes along to the sheet, which opens over the page and leaves the
    // prompt in place beneath it.
    auto* sheet = new DeleteFilesSheet(borrowedClasses(*_scope), spaceNeeded, std::nullopt, this);
    sheet->showOver(this);
  };
  return prompt;
}

// The progress where the run stopped, with "Try Again" and "Close".
QWidget* DownloadContent::errorBody() {
  const auto& f = *_flow;
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new DownloadProgress(f.totalSize(), f.downloadedSize(), true, true, box));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* again = new ActionButton(QStringLiteral("Try Again"), theme::kWhite, theme::kNavy,
                                 theme::kDialogButtonHeight, theme::kDialogButtonFontSize, box);
  again->setObjectName(QStringLiteral("tryAgain"));
  auto* close = new QPushButton(QStringLiteral("Close"), box);
  close->setObjectName(QStringLiteral("close"));
  close->setFont(theme::font(theme::text::kTextButton));
  close->setStyleSheet(theme::textButtonSheet(theme::kWhite, theme::kWhitePress));
  buttons->addWidget(again);
  buttons->addWidget(close);
  column->addLayout(buttons);
  connect(again, &BusyButton::triggered, this, [this, again] {
    // The button shows its loading state until a sync replaces the error body.
    again->setLoading(true);
    run(true);
  });
  connect(close, &QPushButton::clicked, this, [this] {
    if (_close) _close();
  });
  return box;
}

// The buttons and the table asked for, from the flow's results.
void DownloadContent::syncResults() {
  const auto& f = *_flow;
  // Computed once, so that button, text and table agree on the same number.
  const auto failed = failedStats();
  _stats->setVisible(f.showStatsButton());
  _failed->setVisible(!failed.empty());
  _failed->setText(QString::number(failed.size()) + QStringLiteral(" Failed"));
  // The failed results win over all results while both are asked for.
  const bool showFailed = _showFailed && !failed.empty();
  const bool showAll = !showFailed && _showStats;
  // The kind and row count together name the table. With 12 results, 3 of them failed, and both
  // switches on, this gives "failed 3"; once none has failed it gives "all 12", and with both
  // switches off it is empty.
  const QString table = showFailed ? QStringLiteral("failed %1").arg(failed.size())
                        : showAll  ? QStringLiteral("all %1").arg(f.stats().size())
                                   : QString();
  // An unchanged name keeps the present table, and with it the reader's scroll position.
  if (table != _shownTable) {
    while (QLayoutItem* item = _tableLayout->takeAt(0)) {
      // Taking an item out of a layout frees neither the item nor its widget, so each is released
      // here.
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    if (showFailed) _tableLayout->addWidget(new AllStats(failed, _tableBox));
    if (showAll) _tableLayout->addWidget(new AllStats(f.stats(), _tableBox));
    _shownTable = table;
  }
  _tableBox->setVisible(showFailed || showAll);
}

}  // namespace ovk
