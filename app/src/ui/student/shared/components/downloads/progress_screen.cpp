/*
 * Shows a download queue as a status area, a line of buttons and a foldable list of files. Queue
 * changes arrive through QueueWatch and scheduleSync; sync then computes the view, replaces the
 * status widget, sets the buttons and calls syncRows. List rows are made on demand, so what a
 * transfer has reported is kept in _tracks while the details are open, and listen passes request
 * events to the track and to its row if one exists. The concrete screens supply the queue and run
 * the first sync from their own constructors.
 */
#include "ui/student/shared/components/downloads/progress_screen.h"

#include "core/platform/scope/app_scope.h"
#include "core/providers/download_provider.h"
#include "core/providers/lesson_download_provider.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/shared/components/downloads/details_rows.h"
#include "ui/student/shared/components/downloads/download_progress_views.h"
#include "ui/student/shared/components/downloads/download_progress_widget.h"
#include "ui/student/shared/components/downloads/download_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ovk {

namespace {

constexpr int kProgressDetailsMaxHeight = 350;

ActionButton* raised(const QString& text, const char* name, QWidget* parent) {
  auto* button = new ActionButton(text, theme::kWhite, theme::kNavy, theme::kDialogButtonHeight,
                                  theme::kDialogButtonFontSize, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QPushButton* whiteText(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFont(theme::font(theme::text::kTextButton));
  button->setStyleSheet(theme::textButtonSheet(theme::kWhite, theme::kWhitePress));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The amber feedback mark above a justified amber text.
QWidget* feedback(const QString& text, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(box);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(theme::iconPixmap(QStringLiteral("feedback"), theme::color(theme::kAmber), 34));
  auto* message = new QLabel(text, box);
  message->setObjectName(QStringLiteral("message"));
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignJustify);
  message->setFont(theme::font(theme::text::kAlert));
  message->setStyleSheet(theme::textSheet(theme::kAmber));
  column->addWidget(icon);
  column->addWidget(message);
  return box;
}

}  // namespace

QueueProgressScreen::QueueProgressScreen(AppScope& scope, QWidget* parent) : QWidget(parent), _scope(&scope) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  _statusLayout = new QVBoxLayout();
  column->addLayout(_statusLayout);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  _details = whiteText(QString(), "detailsToggle", this);
  _pause = raised(QStringLiteral("Pause"), "pause", this);
  _retry = raised(QStringLiteral("Retry"), "retry", this);
  _closeText = whiteText(QStringLiteral("Close"), "closeText", this);
  _closeRaised = raised(QStringLiteral("Hide"), "close", this);
  _cancel = raised(QStringLiteral("Cancel"), "cancel", this);
  buttons->addWidget(_details);
  buttons->addStretch(1);
  // All the buttons are created once, and sync shows the ones that fit the state. The list's type
  // is spelled out because the pointers are of different classes.
  for (QWidget* w : std::initializer_list<QWidget*>{_pause, _retry, _closeText, _closeRaised, _cancel})
    buttons->addWidget(w);
  column->addLayout(buttons);

  _detailsPanel =
      detailsRows(QStringLiteral("details"), QStringLiteral("detailsRows"), theme::kNavy, 8, this);
  column->addWidget(_detailsPanel);

  connect(_details, &QPushButton::clicked, this, [this] {
    _showDetails = !_showDetails;
    sync();
  });
  connect(_pause, &BusyButton::triggered, this, [this] {
    // The queue is paused before close, because closeRequested may lead to this screen being
    // deleted.
    if (auto* q = queue()) q->pauseAll();
    close(false, true);
  });
  connect(_retry, &BusyButton::triggered, this, [this] {
    if (auto* q = queue()) {
      // The lambda captures nothing and takes the queue as a parameter: parameters are copied into
      // the coroutine's frame, while captures would vanish with the temporary lambda at the first
      // suspension. The QPointer turns null if the queue has been deleted.
      [](QPointer<DownloadQueueProvider> p) -> QCoro::Task<void> {
        if (p) co_await p->retryAllFailedDownloads();
      }(q);
    }
  });
  connect(_closeText, &QPushButton::clicked, this, [this] { close(true, false); });
  // "Hide" and, once all is in, "Close": a finished list stays for the
  // drawer, which says "Download Complete" and then empties it.
  connect(_closeRaised, &BusyButton::triggered, this, [this] { close(false, true); });
  connect(_cancel, &BusyButton::triggered, this, [this] { close(true, false); });
  // The watch is a child of the screen and is deleted with it, so its callback does not outlive
  // the members it uses.
  new QueueWatch(scope, this, [this] { scheduleSync(); });
}

void QueueProgressScreen::close(bool resetQueue, bool hide) {
  // A receiver of closeRequested may delete the screen. The guard on the stack detects that, and
  // the queue is then left as it is, because reaching it would need members that are gone.
  QPointer<QueueProgressScreen> self(this);
  Q_EMIT closeRequested();
  if (!self) return;
  if (auto* q = queue()) {
    if (resetQueue) q->reset();
    if (hide) hidden();
  }
}

void QueueProgressScreen::scheduleSync() {
  if (_syncScheduled) return;
  _syncScheduled = true;
  // The zero timer runs once control is back in the event loop, so twenty notifications in a row
  // cost one sync. With the screen as its context, the call is dropped if the screen is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { sync(); });
}

void QueueProgressScreen::sync() {
  _syncScheduled = false;
  DownloadQueueProvider* q = queue();
  if (!q) return;
  _view = student::ProgressScreenView::of(*q, waitForContent());
  using Status = student::ProgressScreenView::Status;
  using Buttons = student::ProgressScreenView::Buttons;
  if (_status) {
    _statusLayout->removeWidget(_status);
    // Hidden at once so the old and the new status never show together; deletion waits for the
    // event loop, as an event of the old widget may still be in progress.
    _status->hide();
    _status->deleteLater();
  }
  switch (_view.status) {
    case Status::PleaseWait:
      _status = new TextUpdates(QStringLiteral("Please wait..."), this);
      break;
    case Status::Failed:
    case Status::AlreadySaved:
      _status = feedback(_view.message, this);
      break;
    case Status::Progress:
      // The progress view cannot be updated, so it is built anew with the queue's present figures
      // on each sync.
      _status = new DownloadProgress(q->totalDownloadableSize(), q->totalDownloadedSize(), q->isDone(),
                                     !q->failed().empty(), this);
      break;
  }
  _status->setObjectName(QStringLiteral("status"));
  _statusLayout->addWidget(_status);

  const bool any = _view.buttons != Buttons::CancelOnly;
  _details->setVisible(any);
  _details->setText(_showDetails ? QStringLiteral("Fewer details") : QStringLiteral("More details"));
  _details->setIcon(theme::icon(_showDetails ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                theme::color(theme::kWhite), 20));
  // Buttons::Pause shows Pause with the raised button, RetryClose shows Retry with the plain
  // Close, Close shows the raised button alone, and CancelOnly shows Cancel without even the
  // details toggle.
  _pause->setVisible(_view.buttons == Buttons::Pause);
  _retry->setVisible(_view.buttons == Buttons::RetryClose);
  _closeText->setVisible(_view.buttons == Buttons::RetryClose);
  _closeRaised->setVisible(_view.buttons == Buttons::Pause || _view.buttons == Buttons::Close);
  // Only the wording depends on isDone; a click runs the same close(false, true) either way.
  _closeRaised->setLabel(q->isDone() ? QStringLiteral("Close") : QStringLiteral("Hide"));
  _cancel->setVisible(!any);
  syncRows();
}

void QueueProgressScreen::syncRows() {
  DownloadQueueProvider* q = queue();
  const bool open = _showDetails && q && !q->items().empty();
  _detailsPanel->setVisible(open);
  // Closed details let their rows go, so reopened ones start afresh.
  bool same = open && _tracks.size() == q->items().size();
  // Items are compared by identity and order. While the list is unchanged the tracks and the rows
  // already made are kept, along with the progress heard so far; one added, removed or moved item
  // rebuilds them all.
  for (std::size_t i = 0; same && i < _tracks.size(); ++i) same = _tracks[i].item == q->items()[i];
  if (!same) {
    // The event handlers hold an index into _tracks, so they must be disconnected before the list
    // is cleared or refilled.
    for (Track& track : _tracks) disconnect(track.events);
    _tracks.clear();
    if (open) {
      _tracks.reserve(q->items().size());
      for (const auto& item : q->items()) _tracks.push_back(Track{item, {}, nullptr, {}});
    }
    // Comes after _tracks is filled, because makeRow reads the track at its index. With closed
    // details the count is 0 and no rows remain.
    _detailsPanel->reset(_tracks.size(),
                         [this](std::size_t index, QWidget* parent) { return makeRow(index, parent); });
  }
  for (std::size_t i = 0; i < _tracks.size(); ++i) listen(i);
  // Rows not made yet need nothing here, as makeRow draws them from their track's display.
  for (const auto& [index, row] : _detailsPanel->madeItems())
    static_cast<DownloadProgressWidget*>(row)->sync(_tracks[index].display);
  fitDetails();
}

void QueueProgressScreen::listen(std::size_t index) {
  Track& track = _tracks[index];
  // The same request is already being followed, so its gathered display is kept. When the item has
  // been given another request, the old connection is dropped and the display starts empty, so
  // that progress from the earlier transfer does not carry over.
  if (track.item->request.get() == track.listening) return;
  disconnect(track.events);
  track.display = {};
  track.listening = track.item->request.get();
  if (!track.item->request) return;
  track.events = connect(track.item->request.get(), &downloads::DownloadRequest::event, this,
                         [this, index](const downloads::DownloadEvent& e) {
                           _tracks[index].display.apply(e);
                           const auto& made = _detailsPanel->madeItems();
                           if (const auto row = made.find(index); row != made.end())
                             static_cast<DownloadProgressWidget*>(row->second)->sync(_tracks[index].display);
                         });
}

QWidget* QueueProgressScreen::makeRow(std::size_t index, QWidget* parent) {
  if (index >= _tracks.size()) return nullptr;
  auto* row = new DownloadProgressWidget(_tracks[index].item, parent);
  row->sync(_tracks[index].display);
  // The id travels as a coroutine parameter beside the queue, for the same lifetime reason as in
  // the Retry button's handler.
  row->onRetry = [this](qint64 id) {
    if (auto* queue = this->queue()) {
      [](QPointer<DownloadQueueProvider> p, qint64 i) -> QCoro::Task<void> {
        if (p) co_await p->retryDownload(i);
      }(queue, id);
    }
  };
  return row;
}

// Holds just the rows made so far, which can be fewer than the queue's items, and none while the
// details are closed.
std::vector<DownloadProgressWidget*> QueueProgressScreen::rows() const {
  std::vector<DownloadProgressWidget*> made;
  for (const auto& [index, row] : _detailsPanel->madeItems())
    made.push_back(static_cast<DownloadProgressWidget*>(row));
  return made;
}

void QueueProgressScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width wraps the status lines differently, which changes the height the rows need.
  fitDetails();
}

// The panel is as high as its rows at its width (wrapped errors take more
// lines), up to kProgressDetailsMaxHeight; beyond that it scrolls.
void QueueProgressScreen::fitDetails() {
  // isVisibleTo asks whether the panel would show along with the screen, so the height is also
  // fitted while the screen itself is still hidden.
  if (_detailsPanel->isVisibleTo(this)) fitToRows(_detailsPanel, kProgressDetailsMaxHeight);
}

ProgressScreen::ProgressScreen(AppScope& scope, QWidget* parent) : QueueProgressScreen(scope, parent) {
  setObjectName(QStringLiteral("progressScreen"));
  // Runs here and not in the base constructor, where a call to queue() would not yet reach this
  // class's version.
  sync();
}

DownloadQueueProvider* ProgressScreen::queue() const {
  // Looked up in the scope on each call and not stored, because the subject queue can be replaced
  // while the screen is open. Callers must expect null.
  return _scope ? &_scope->get<DownloadProvider>() : nullptr;
}

bool ProgressScreen::waitForContent() const {
  return _scope && !_scope->get<DownloadProvider>().contentUpdated();
}

// Reached from close after closeRequested has been sent, and only if the screen still exists.
void ProgressScreen::hidden() {
  if (_scope) _scope->get<DownloadProvider>().onHideWidget();
}

LessonDownloadProgressScreen::LessonDownloadProgressScreen(AppScope& scope, QWidget* parent)
    : QueueProgressScreen(scope, parent) {
  setObjectName(QStringLiteral("lessonProgressScreen"));
  sync();
}

DownloadQueueProvider* LessonDownloadProgressScreen::queue() const {
  return _scope ? &_scope->get<LessonDownloadProvider>() : nullptr;
}

void LessonDownloadProgressScreen::hidden() {
  if (_scope) _scope->get<LessonDownloadProvider>().notifyListeners();
}

}  // namespace ovk
