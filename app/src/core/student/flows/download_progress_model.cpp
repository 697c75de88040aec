/*
 * Turns download events and queue state into what the progress screens show. TransferDisplay folds
 * the events of one request into a state and a last fraction, and DownloadRowView::of() combines
 * these with the item's own record into the text, tone and control of a row.
 * ProgressScreenView::of() derives the message and buttons of the whole screen from the queue.
 * Both of() functions only read their arguments, so a view is built anew after a change.
 */
#include "core/student/flows/download_progress_model.h"

#include "core/providers/download_queue_provider.h"

#include <cmath>

namespace ovk::student {

using downloads::DownloadEvent;
using downloads::DownloadState;

// Only events of kind State have their state field read. They leave the fraction alone, so a
// transfer resumed after 0.4 shows 40 % until new progress arrives.
void TransferDisplay::apply(const DownloadEvent& event) {
  switch (event.kind) {
    case DownloadEvent::Kind::Error:
      state = State::Failed;
      return;
    case DownloadEvent::Kind::Progress:
      state = State::Downloading;
      fraction = event.progress;
      return;
    case DownloadEvent::Kind::State:
      break;
  }
  switch (event.state) {
    case DownloadState::Queued:
      state = State::Queued;
      break;
    case DownloadState::Started:
    case DownloadState::Resumed:
      state = State::Downloading;
      break;
    case DownloadState::Paused:
      state = State::Paused;
      break;
    case DownloadState::Cancelled:
      state = State::NotStarted;
      break;
    case DownloadState::Finished:
      state = State::Downloaded;
      break;
    case DownloadState::Failed:
      state = State::Failed;  // its error came first
      break;
  }
}

// The item's own record outranks the events: an item with an error shows that text and a retry
// control even if the last event heard was progress. A fraction is rounded to a whole percentage,
// so 0.426 reads "Downloading 43 %".
DownloadRowView DownloadRowView::of(const Downloadable& item, const TransferDisplay& display) {
  using State = TransferDisplay::State;
  DownloadRowView v;
  const State s = display.state;
  if (item.status == true) {
    v.status = QStringLiteral("Downloaded");
    v.tone = Tone::Green;
  } else if (item.error) {
    v.status = *item.error;
    v.tone = Tone::Red;
  } else if (s == State::NotStarted) {
    v.status = QStringLiteral("Not started");
  } else if (s == State::Queued) {
    v.status = QStringLiteral("Queued");
  } else if (s == State::Failed) {
    v.status = QStringLiteral("Failed to dowload");
    v.tone = Tone::Red;
  } else if (s == State::Downloading) {
    // Before its first fraction a running transfer reads "Downloading" alone.
    v.status = display.fraction
                   ? QStringLiteral("Downloading ") + QString::number(std::lround(*display.fraction * 100)) +
                         QStringLiteral(" %")
                   : QStringLiteral("Downloading");
  } else if (s == State::Downloaded) {
    v.status = QStringLiteral("Downloaded");
    v.tone = Tone::Green;
  }

  // Tests the item before the transfer state, as the chain above does; the two orders must stay
  // alike or the text and the control could disagree.
  if (item.status == true) {
    v.control = Control::Done;
  } else if (item.error || s == State::Failed) {
    v.control = Control::Retry;
  } else if (s == State::NotStarted || s == State::Queued || s == State::Downloading) {
    v.control = Control::Ring;
    if (s == State::Downloading) v.ring = display.fraction;
  } else if (s == State::Downloaded) {
    v.control = Control::Done;
  }
  return v;
}

// Waiting for content outranks the other statuses, and failures show only once the queue is done.
// They are tested before the size, so a finished queue with failures never reads as already saved.
// The buttons do not depend on the status.
ProgressScreenView ProgressScreenView::of(const DownloadQueueProvider& queue, bool waitForContent) {
  ProgressScreenView v;
  const auto failed = queue.failed();
  if (waitForContent) {
    v.status = Status::PleaseWait;
  } else if (queue.isDone() && !failed.empty()) {
    v.status = Status::Failed;
    v.message = QString::number(failed.size()) +
                QStringLiteral(
                    " files failed to download. Click the More Details button for additional information.");
  } else if (queue.totalDownloadableSize() < 1) {
    v.status = Status::AlreadySaved;
    v.message = QStringLiteral(
        "The files you are trying to download are already saved on your device. No need to download them "
        "again.");
  }
  if (queue.items().empty())
    v.buttons = Buttons::CancelOnly;
  else if (!queue.isDone())
    v.buttons = Buttons::Pause;
  else if (!failed.empty())
    v.buttons = Buttons::RetryClose;
  else
    v.buttons = Buttons::Close;
  return v;
}

}  // namespace ovk::student
