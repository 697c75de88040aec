#pragma once

#include "core/platform/downloads/download_queue.h"
#include "core/providers/downloadable.h"

#include <QString>

#include <optional>

namespace ovk {

class DownloadQueueProvider;

namespace student {

// How a queue row's transfer stands, from the latest event of its request
// heard while the row is shown (nothing heard yet reads "not started").
struct TransferDisplay {
  enum class State { NotStarted, Queued, Downloading, Paused, Downloaded, Failed };
  State state = State::NotStarted;
  std::optional<double> fraction;  // the last progress fraction heard

  void apply(const downloads::DownloadEvent& event);
};

// What one row of the progress screens shows: the status line under the
// item's name and the control at its end, the first case that applies.
struct DownloadRowView {
  enum class Tone { Plain, Green, Red };
  enum class Control { None, Done, Retry, Ring };
  QString status;
  Tone tone = Tone::Plain;
  Control control = Control::None;
  std::optional<double> ring;  // the ring's fraction; none turns without end

  static DownloadRowView of(const Downloadable& item, const TransferDisplay& display);
};

// The top and the buttons of a queue's progress screen.
struct ProgressScreenView {
  enum class Status { PleaseWait, Failed, AlreadySaved, Progress };
  enum class Buttons {
    CancelOnly,  // nothing queued: "Cancel"
    Pause,       // still running: details, "Pause" and "Hide"
    RetryClose,  // done with failures: details, "Retry" and "Close"
    Close,       // done: details and "Close"
  };
  Status status = Status::Progress;
  QString message;  // the amber text of Failed and AlreadySaved
  Buttons buttons = Buttons::CancelOnly;

  // `waitForContent`: the subject screen before the class tree was fetched.
  static ProgressScreenView of(const DownloadQueueProvider& queue, bool waitForContent);
};

}  // namespace student
}  // namespace ovk
