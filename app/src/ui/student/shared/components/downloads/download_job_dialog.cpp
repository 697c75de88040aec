/*
 * Shows one download job in a popup and keeps it current while the job runs.
 * DownloadDialogView::of() turns the job's state into plain values: texts, byte counts, and rows
 * with a mark and colour. DownloadJobDialog builds its three views once, then repaintNow() fetches
 * such a snapshot through view(), shows the one view that applies and fills the widgets. The job's
 * change signals are gathered into one repaint per turn of the event loop. The two subclasses only
 * fetch their job and choose the matching of().
 */
#include "ui/student/shared/components/downloads/download_job_dialog.h"

#include "core/providers/class_provider.h"
#include "core/services/offline_media/lesson_download_job.h"
#include "core/services/offline_media/medium_fetch.h"
#include "core/services/offline_media/topic_download_job.h"
#include "core/shared/helpers/number_extension.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/progress_bar.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/downloads/delete_files_widget.h"
#include "ui/student/shared/components/downloads/delete_ovk_files_widget.h"
#include "ui/student/shared/components/downloads/details_rows.h"
#include "ui/student/shared/components/downloads/held_placement.h"
#include "ui/student/shared/components/downloads/rounded_window.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ovk {

namespace {

constexpr int kPanelWidth = 550;
// Also subtracted in detailsLimit(), so the panel's bottom margin still fits under the opened
// details.
constexpr int kPanelMargin = 24;
constexpr int kColumnGap = 12;
constexpr int kDetailsMaxHeight = 320;
// Below this the details would show too few rows: the dialog moves up instead.
constexpr int kDetailsMinHeight = 120;
constexpr int kRingSize = 22;
constexpr QRgb kBlackText = theme::withAlpha(theme::kBlack, 222);  // 87 %
constexpr QRgb kBlackFaint = theme::withAlpha(theme::kBlack, 66);  // 26 %
const QString kEllipsis = QString(QChar(0x2026));

// An unknown whole (0 or less) gives 0 instead of a division by zero. 50 of 200 gives 25; the
// result isn't limited, so 210 of 200 gives 105 and callers that need a range clamp it.
int roundedPercent(qint64 part, qint64 whole) {
  return whole < 1 ? 0 : static_cast<int>(std::lround(static_cast<double>(part) / whole * 100));
}

// The title of the progress view, by the job's state in the order it is read.
QString progressTitle(const DownloadJob& job) {
  // The first match wins, so a job that has both failed and been paused is titled as failed.
  if (job.error) return QStringLiteral("Error while downloading media.");
  if (job.done) return QStringLiteral("All media downloaded successfully");
  if (job.paused) return QStringLiteral("Download paused");
  if (job.preparing) return QStringLiteral("Preparing") + kEllipsis;
  return QStringLiteral("Downloading Media") + kEllipsis;
}

// Both of() functions call this first and may then override what it sets, as the topic's title
// does. Already cached is tested before low disk; with neither flag set, the content keeps its
// default.
void fillCommon(DownloadDialogView& v, const DownloadJob& job) {
  if (job.alreadyCached)
    v.content = DownloadDialogView::Content::AlreadyCached;
  else if (job.diskLow)
    v.content = DownloadDialogView::Content::LowDisk;
  v.title = progressTitle(job);
  v.pauseLabel = job.paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
  v.closeLabel = job.done ? QStringLiteral("Close") : QStringLiteral("Hide");
}

QString markIcon(DownloadDialogView::Mark mark) {
  switch (mark) {
    case DownloadDialogView::Mark::Done:
      return QStringLiteral("download_done");
    case DownloadDialogView::Mark::NotStarted:
      return QStringLiteral("radio_button_unchecked");
    case DownloadDialogView::Mark::Paused:
      return QStringLiteral("pause_circle");
    case DownloadDialogView::Mark::Error:
      return QStringLiteral("error");
    case DownloadDialogView::Mark::Restart:
      return QStringLiteral("restart_alt");
    // A ring is drawn by its own widget and has no icon; FileRow::sync asks for an icon only for
    // the other marks.
    case DownloadDialogView::Mark::Ring:
      return {};
  }
  return {};
}

// Colour of the mark alone; the status text takes its colour from the row, so a paused file can
// have a darker text than its icon.
QRgb markColor(DownloadDialogView::Mark mark) {
  switch (mark) {
    case DownloadDialogView::Mark::Done:
      return theme::kGreen;
    case DownloadDialogView::Mark::NotStarted:
      return kBlackFaint;
    case DownloadDialogView::Mark::Paused:
      return theme::kBlackMedium;
    case DownloadDialogView::Mark::Error:
    case DownloadDialogView::Mark::Restart:
      return theme::kRed;
    case DownloadDialogView::Mark::Ring:
      return theme::kNavy;
  }
  return theme::kNavy;
}

// One file row of the details panel while it is near the view.
class FileRow final : public QWidget {
 public:
  explicit FileRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // File names and failures are plain text, cut with an ellipsis where the row ends.
    _label = new ElidedLabel(QString(), 1, this);
    _label->setObjectName(QStringLiteral("fileLabel"));
    _label->setFont(theme::textFont(14, QFont::DemiBold));
    _label->setStyleSheet(theme::textSheet(kBlackText));
    _label->setToolTipShown(ElidedLabel::ToolTip::whenCut);
    _status = new ElidedLabel(QString(), 1, this);
    _status->setObjectName(QStringLiteral("fileStatus"));
    _status->setFont(theme::font(theme::text::kBody));
    _status->setToolTipShown(ElidedLabel::ToolTip::whenCut);
    texts->addWidget(_label);
    texts->addWidget(_status);
    row->addLayout(texts, 1);
    _icon = new QLabel(this);
    _icon->setFixedSize(kRingSize + 2, kRingSize + 2);
    // Icon and ring both sit in the layout, and sync() shows exactly one of them. A hidden widget
    // takes no room, so the mark stays at the row's right end.
    _ring = SpinningRing::onTrack(theme::kNavy, kRingSize, this);
    row->addWidget(_icon);
    row->addWidget(_ring);
  }
  // Runs when the row is made and again on each repaint with the details open, so it updates the
  // widgets in place.
  void sync(const DownloadDialogView::Row& r) {
    _label->setFullText(r.label);
    _status->setFullText(r.status);
    _status->setStyleSheet(theme::textSheet(r.color));
    const bool ring = r.mark == DownloadDialogView::Mark::Ring;
    _ring->setVisible(ring);
    _icon->setVisible(!ring);
    if (ring) {
      // A fraction of -1 stands for a file whose size isn't known.
      _ring->setFraction(r.ring);
    } else if (_mark != r.mark || _icon->pixmap().isNull()) {
      // Progress repaints come often, so the pixmap is rendered again only when the mark has
      // changed or nothing has been drawn yet.
      _icon->setPixmap(theme::iconPixmap(markIcon(r.mark), theme::color(markColor(r.mark)), kRingSize,
                                         devicePixelRatioF()));
    }
    _mark = r.mark;
  }

 private:
  ElidedLabel* _label;
  ElidedLabel* _status;
  QLabel* _icon;
  SpinningRing* _ring;
  DownloadDialogView::Mark _mark = DownloadDialogView::Mark::Ring;
};

// A file row of the list; below the first, a divider line above it.
QWidget* fileRowAt(std::size_t index, const DownloadDialogView::Row& r, QWidget* parent) {
  // Divider and row share one box because the list handles one widget per index; the line then
  // comes and goes with its row.
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (index > 0) {
    auto* line = new QFrame(box);
    line->setFixedHeight(1);
    line->setStyleSheet(theme::fillSheet(theme::kDivider));
    column->addWidget(line);
  }
  auto* row = new FileRow(box);
  row->sync(r);
  // The row must be added last: fileRowIn() finds it by that position.
  column->addWidget(row);
  return box;
}

FileRow* fileRowIn(QWidget* box) {
  QLayout* column = box->layout();
  // The first box holds one item and later ones two, the divider and the row, so the last item is
  // the row in both cases. The cast is static because FileRow has no Q_OBJECT, which qobject_cast
  // requires.
  return static_cast<FileRow*>(column->itemAt(column->count() - 1)->widget());
}

ActionButton* dialogButton(const QString& text, QWidget* parent) {
  return new ActionButton(text, theme::kWhite, theme::kNavy, theme::kDialogButtonHeight,
                          theme::kDialogButtonFontSize, parent);
}

}  // namespace

DownloadDialogView DownloadDialogView::of(const TopicDownloadJob& job) {
  DownloadDialogView v;
  fillCommon(v, job);
  if (job.nothingToFetch) v.title = QStringLiteral("This topic has nothing to download.");
  // Bytes of the files already finished plus those of the file in progress.
  v.soFar = job.doneBytes + job.currentBytes;
  // Every medium is whole: the bytes received are the whole, whatever sizes
  // the server gave (none, for some).
  v.expected = job.done ? v.soFar : job.totalBytes;
  v.percent = job.percentage();
  v.detailsToggle = !job.medias.empty();
  // Hidden while the job is preparing too, when there is no transfer to pause yet.
  v.pauseResume = !job.done && !job.preparing;
  // The files are taken in order and job.index is the current one. With five files and index 2,
  // rows 0 and 1 are downloaded, row 2 shows the live state and rows 3 and 4 are not started. A
  // finished job marks every row downloaded, whatever the index.
  for (int i = 0; i < static_cast<int>(job.medias.size()); ++i) {
    const LessonMedia& m = job.medias[static_cast<size_t>(i)];
    Row r;
    r.label = offline::mediumLabel(m);
    // A missing or negative size becomes 0, which is treated as unknown below.
    const qint64 size = std::max<qint64>(m.fileSize.value_or(0), 0);
    if (job.done || i < job.index) {
      r = {r.label, QStringLiteral("Downloaded"), theme::kGreen, Mark::Done};
    } else if (i > job.index) {
      r = {r.label, QStringLiteral("Not started"), theme::kBlackMedium, Mark::NotStarted};
    } else if (job.paused) {
      r = {r.label, QStringLiteral("Paused"), kBlackText, Mark::Paused};
    } else if (job.error) {
      r = {r.label, *job.error, theme::kRed, Mark::Error};
    } else {
      // The clamp covers a server that sends more than the stated size: 1050 of 1000 bytes would
      // be 105 and shows as 100. With an unknown size the text stays at 0 % and the ring gets -1.
      const int p = size < 1 ? 0 : std::clamp(roundedPercent(job.currentBytes, size), 0, 100);
      r = {r.label, QStringLiteral("Downloading ") + QString::number(p) + QStringLiteral(" %"), kBlackText,
           Mark::Ring, size < 1 ? -1.0 : static_cast<double>(job.currentBytes) / size};
    }
    v.rows.push_back(r);
  }
  return v;
}

DownloadDialogView DownloadDialogView::of(const LessonDownloadJob& job) {
  DownloadDialogView v;
  fillCommon(v, job);
  v.soFar = job.receivedBytes;
  // The job's own total comes first, then the size stored with the medium. With no total, a stored
  // size of 2000 and 500 bytes received, the percentage is 25 and the ring 0.25. If neither is
  // known, they are 0 and -1.
  v.expected = job.totalBytes >= 1 ? job.totalBytes : std::max<qint64>(job.media.fileSize.value_or(0), 0);
  v.percent = roundedPercent(v.soFar, v.expected);
  v.detailsToggle = true;
  v.pauseResume = !job.done;
  // Used for the paused row as well as the running one, so pausing keeps the arc where it was.
  const double ring = v.expected < 1 ? -1.0 : static_cast<double>(v.soFar) / v.expected;
  Row r;
  r.label = offline::mediumLabel(job.media);
  if (job.error)
    r = {r.label, *job.error, theme::kRed, Mark::Restart};
  else if (job.done)
    r = {r.label, QStringLiteral("Downloaded"), theme::kGreen, Mark::Done};
  else if (job.paused)
    r = {r.label, QStringLiteral("Paused"), kBlackText, Mark::Ring, ring};
  else
    r = {r.label, QStringLiteral("Downloading ") + QString::number(v.percent) + QStringLiteral(" %"),
         kBlackText, Mark::Ring, ring};
  v.rows.push_back(r);
  return v;
}

// Builds the widgets and connections but doesn't fill them. view() is answered by the subclass,
// whose job pointer isn't set until this constructor has returned, so each subclass calls
// repaintNow() itself.
DownloadJobDialog::DownloadJobDialog(std::shared_ptr<DownloadJob> job, QString profileId,
                                     QString cachedMessage, QWidget* parent)
    : QDialog(parent), _job(std::move(job)) {
  // A popup closes on a press outside it, and the attribute below then deletes it. Closing sends
  // nothing to the job; the dialog only gives up its share of it.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  keepRoundedShape(this, theme::kCardRadius);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("downloadPanel"));
  panel->setStyleSheet(theme::panelSheet(QStringLiteral("downloadPanel"), theme::kNavy));
  panel->setFixedWidth(kPanelWidth);
  outer->addWidget(panel);
  auto* content = new QVBoxLayout(panel);
  content->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
  // All three views stay in the layout for good. repaintNow() shows one, and the hidden ones take
  // no height.
  content->addWidget(buildCachedView(panel, cachedMessage));
  content->addWidget(buildLowDiskView(panel, profileId));
  content->addWidget(buildProgressView(panel));

  connect(_details, &QPushButton::clicked, this, [this] {
    _showDetails = !_showDetails;
    repaintNow();
  });
  connect(_pauseResume, &BusyButton::triggered, this, [this] {
    // Decided by the job's state rather than the button's label, which may be one repaint behind.
    if (_job->paused)
      _job->resume();
    else
      _job->pause();
  });
  connect(_close, &BusyButton::triggered, this, &QDialog::close);
  // With the dialog as receiver, the connection ends when the dialog is destroyed, though the job
  // may live on.
  connect(_job.get(), &Notifier::changed, this, &DownloadJobDialog::scheduleRepaint);
}

QWidget* DownloadJobDialog::buildCachedView(QWidget* panel, const QString& cachedMessage) {
  _cached = new QWidget(panel);
  auto* cachedColumn = new QVBoxLayout(_cached);
  cachedColumn->setContentsMargins(0, 0, 0, 0);
  auto* feedback = new QLabel(_cached);
  feedback->setAlignment(Qt::AlignCenter);
  feedback->setPixmap(theme::iconPixmap(QStringLiteral("feedback"), theme::color(theme::kAmber), 34));
  auto* cachedText = new QLabel(cachedMessage, _cached);
  cachedText->setObjectName(QStringLiteral("cachedMessage"));
  cachedText->setWordWrap(true);
  cachedText->setAlignment(Qt::AlignJustify);
  cachedText->setFont(theme::font(theme::text::kAlert));
  cachedText->setStyleSheet(theme::textSheet(theme::kAmber));
  auto* cancelRow = new QHBoxLayout();
  cancelRow->addStretch(1);
  auto* cancel = dialogButton(QStringLiteral("Cancel"), _cached);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancelRow->addWidget(cancel);
  cachedColumn->addWidget(feedback);
  cachedColumn->addWidget(cachedText);
  cachedColumn->addLayout(cancelRow);
  // This view has its own button because the usual close button belongs to the progress view,
  // which is hidden at the same time.
  connect(cancel, &BusyButton::triggered, this, &QDialog::close);
  return _cached;
}

QWidget* DownloadJobDialog::buildLowDiskView(QWidget* panel, const QString& profileId) {
  _lowDisk = new DeleteOvkFilesWidget(panel);
  _lowDisk->onDelete = [this, profileId](qint64 spaceNeeded) {
    // The sheet gets a ClassProvider made just for it and shared by pointer, so nothing here has
    // to outlive the sheet.
    auto* sheet = new DeleteFilesSheet(std::make_shared<ClassProvider>(), spaceNeeded, profileId, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->showOver(this);
  };
  _lowDisk->onCancel = [this] { close(); };
  // Captures the job, not the dialog: the retry may still be running after the popup has closed.
  // Passing the job on as a parameter puts a share of it in the coroutine's frame, which keeps it
  // alive until the retry ends.
  _lowDisk->onTryAgain = [job = _job] {
    [](std::shared_ptr<DownloadJob> j) -> QCoro::Task<void> { co_await j->retryFromDiskLow(); }(job);
  };
  return _lowDisk;
}

QWidget* DownloadJobDialog::buildProgressView(QWidget* panel) {
  _progress = new QWidget(panel);
  auto* column = new QVBoxLayout(_progress);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kColumnGap);
  _title = new QLabel(_progress);
  _title->setObjectName(QStringLiteral("title"));
  _title->setFont(theme::font(theme::text::kDialogTitle));
  _title->setStyleSheet(theme::textSheet(theme::kWhite));
  column->addWidget(_title);
  _bar = new ProgressBar(theme::color(theme::kTrackGrey), theme::color(theme::kDarkRed), 0, 8, _progress);
  column->addWidget(_bar);
  auto* bytesRow = new QHBoxLayout();
  _bytes = new QLabel(_progress);
  _bytes->setObjectName(QStringLiteral("bytes"));
  _percent = new QLabel(_progress);
  _percent->setObjectName(QStringLiteral("percent"));
  for (QLabel* l : {_bytes, _percent}) {
    l->setFont(theme::font(theme::text::kLead));
    l->setStyleSheet(theme::textSheet(theme::kWhite));
  }
  bytesRow->addWidget(_bytes);
  bytesRow->addStretch(1);
  bytesRow->addWidget(_percent);
  column->addLayout(bytesRow);
  auto* controls = new QHBoxLayout();
  // Kept so that detailsLimit() can measure where the button row ends.
  _controls = controls;
  controls->setSpacing(10);
  _details = new QPushButton(_progress);
  _details->setObjectName(QStringLiteral("detailsToggle"));
  _details->setFont(theme::font(theme::text::kTextButton));
  _details->setStyleSheet(theme::textButtonSheet(theme::kWhite, theme::kWhitePress));
  _details->setCursor(Qt::PointingHandCursor);
  _pauseResume = dialogButton(QStringLiteral("Pause"), _progress);
  _pauseResume->setObjectName(QStringLiteral("pauseResume"));
  _close = dialogButton(QStringLiteral("Hide"), _progress);
  _close->setObjectName(QStringLiteral("closeButton"));
  controls->addWidget(_details);
  controls->addStretch(1);
  controls->addWidget(_pauseResume);
  controls->addWidget(_close);
  column->addLayout(controls);
  // Added below the buttons, so opening the details doesn't push the controls down within the
  // dialog.
  column->addWidget(buildDetailsPanel());
  return _progress;
}

QWidget* DownloadJobDialog::buildDetailsPanel() {
  _detailsPanel =
      detailsRows(QStringLiteral("detailsPanel"), QStringLiteral("detailsRows"), theme::kWhite, 6, _progress);
  // Holds only until the first fitToRows() call, which sets a fixed height and so replaces this
  // maximum.
  _detailsPanel->setMaximumHeight(kDetailsMaxHeight);
  return _detailsPanel;
}

void DownloadJobDialog::showOver(QWidget* parent) {
  // Order matters: the content decides the size, and the size is needed for placing. Doing all
  // this before show() avoids a visible jump.
  repaintNow();
  adjustSize();
  if (QWidget* window = parent ? parent->window() : nullptr) {
    // Made once and reused when the dialog is shown again. Without a parent it stays null, and
    // detailsLimit() falls back to the full height.
    if (!_placement) _placement = new HeldPlacement(this, window);
    _placement->place();
  }
  show();
}

bool DownloadJobDialog::event(QEvent* event) {
  // The base class handles the event first, so the layout is up to date when the size is taken.
  // While hidden nothing is resized here, as showOver() does that itself.
  const bool handled = QDialog::event(event);
  // A view's size settles through posted layout requests, the panel's first:
  // the window then takes the new view's height (for its width), no more.
  if (event->type() == QEvent::LayoutRequest && isVisible()) adjustSize();
  return handled;
}

void DownloadJobDialog::scheduleRepaint() {
  // Many changes within one turn of the event loop cost a single repaint; later ones find the flag
  // set and return.
  if (_repaintScheduled) return;
  _repaintScheduled = true;
  QTimer::singleShot(0, this, [this] { repaintNow(); });
}

void DownloadJobDialog::repaintNow() {
  // Cleared at the start, so a change that arrives during the repaint can schedule the next one.
  _repaintScheduled = false;
  // One snapshot feeds the whole repaint, so title, bar, numbers and rows agree with each other.
  const DownloadDialogView v = view();
  _cached->setVisible(v.content == DownloadDialogView::Content::AlreadyCached);
  _lowDisk->setVisible(v.content == DownloadDialogView::Content::LowDisk);
  _progress->setVisible(v.content == DownloadDialogView::Content::Progress);
  // Filled in even while hidden, so it is right as soon as it shows. The busy flag is always false
  // here, and the local-files flag always true, where DownloadAttemptWidget looks both up.
  _lowDisk->setState(false, _job->shortBytes, _job->diskPath, true);

  _title->setText(v.title);
  // An unknown total leaves the bar empty instead of dividing by zero; 300 of 1200 bytes gives
  // 0.25.
  _bar->setValue(v.expected < 1 ? 0 : static_cast<double>(v.soFar) / v.expected);
  _bytes->setText(FileFormatter::shortSize(v.soFar) + QStringLiteral(" / ") +
                  FileFormatter::shortSize(v.expected));
  _percent->setText(QString::number(v.percent) + QStringLiteral("%"));
  _details->setVisible(v.detailsToggle);
  _details->setText(_showDetails ? QStringLiteral("Fewer details") : QStringLiteral("More details"));
  _details->setIcon(theme::icon(_showDetails ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                theme::color(theme::kWhite), 20));
  _pauseResume->setVisible(v.pauseResume);
  _pauseResume->setLabel(v.pauseLabel);
  _close->setLabel(v.closeLabel);
  const bool details = _showDetails && v.detailsToggle && !v.rows.empty();
  _detailsPanel->setVisible(details);
  // Closed details cost no row work. The rows kept from before may be out of date by then, and
  // this call refreshes them when the details open.
  if (details) syncRows(v);
}

void DownloadJobDialog::syncRows(const DownloadDialogView& v) {
  const bool count = _rows.size() != v.rows.size();
  // Stored before the reset, because the factory below reads _rows. It also runs later, as
  // scrolling brings new rows near the view, and so makes them from the latest state.
  _rows = v.rows;
  if (count) {
    // A reset is needed only when the number of rows changes. Otherwise the existing widgets are
    // kept and updated, instead of being rebuilt at every progress step.
    _detailsPanel->reset(_rows.size(), [this](std::size_t index, QWidget* parent) -> QWidget* {
      return index < _rows.size() ? fileRowAt(index, _rows[index], parent) : nullptr;
    });
  }
  // Touches only the rows that have widgets at present. Their indexes fit _rows because the list
  // was reset to its size whenever that changed.
  for (const auto& [index, box] : _detailsPanel->madeItems()) fileRowIn(box)->sync(_rows[index]);
  // Comes last, since the height depends on the row count just set.
  fitToRows(_detailsPanel, detailsLimit());
}

// The details open downwards into the room below the controls, so the
// dialog keeps its place and its buttons stay under the pointer; only where
// less room is left than a few rows need does it move up.
int DownloadJobDialog::detailsLimit() const {
  // Before the dialog is placed and visible its position means nothing yet, so the full height is
  // allowed.
  if (!_placement || !isVisible()) return kDetailsMaxHeight;
  // The layout's geometry is in _progress coordinates and is mapped to the dialog's. The + 1 is
  // there because QRect's bottom is the last row inside it: top 100 with height 40 gives 139, and
  // the edge is at 140.
  const int controlsBottom = _progress->mapTo(this, _controls->geometry().bottomLeft()).y() + 1;
  // With the dialog's top at 200, the controls ending at 260 and a floor of 700, the room is 700 -
  // 24 - (200 + 260 + 12) = 204, which is used as it is. A floor of 900 gives 404, cut to 320; a
  // floor of 560 gives 64, raised to 120.
  const int room = _placement->floor() - kPanelMargin - (geometry().top() + controlsBottom + kColumnGap);
  return std::clamp(room, kDetailsMinHeight, kDetailsMaxHeight);
}

// The job is fetched twice: the base keeps it as a DownloadJob and listens to it, while _topicJob
// keeps the full type for view(). Both calls must return the same job, or the dialog would listen
// to one and show another.
TopicDownloadDialog::TopicDownloadDialog(const QString& profileId, const catalogue::Topic& topic,
                                         QWidget* parent)
    : DownloadJobDialog(
          TopicDownloadJob::getOrCreate(profileId, topic), profileId,
          QStringLiteral("The files you are trying to download are already saved on your device. No "
                         "need to download them again."),
          parent),
      _topicJob(TopicDownloadJob::getOrCreate(profileId, topic)) {
  // The first fill happens here, as view() can now read _topicJob.
  repaintNow();
}

DownloadDialogView TopicDownloadDialog::view() const { return DownloadDialogView::of(*_topicJob); }

// Follows the same two-step fetch as the topic dialog, so the base's job and _lessonJob must again
// be one object.
LessonDownloadDialog::LessonDownloadDialog(const QString& profileId, const LessonMedia& media,
                                           QWidget* parent)
    : DownloadJobDialog(
          LessonDownloadJob::getOrCreate(media, profileId), profileId,
          QStringLiteral("The file you are trying to download is already saved on your device. No need "
                         "to download it again."),
          parent),
      _lessonJob(LessonDownloadJob::getOrCreate(media, profileId)) {
  // Must stay after the member is set, because the repaint reads _lessonJob through view().
  repaintNow();
}

DownloadDialogView LessonDownloadDialog::view() const { return DownloadDialogView::of(*_lessonJob); }

}  // namespace ovk
