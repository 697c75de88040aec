#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace ovk::downloads {

class FileTransfer;
class BackgroundDownloadQueue;

enum class DownloadState { Queued, Started, Paused, Resumed, Cancelled, Finished, Failed };

// One event of a queued download: a new state, a progress fraction (0 to 1)
// or an error (always followed by the Failed state), in the user's words
// (failureText; the details go to the log).
struct DownloadEvent {
  enum class Kind { State, Progress, Error };
  Kind kind = Kind::State;
  DownloadState state = DownloadState::Queued;
  double progress = 0;
  QString error;
};

// The handle of one download of the background queue. Events are kept, so a
// listener attached at any time first hears every state so far (and the
// latest progress), then the new events as they happen.
class DownloadRequest : public QObject {
  Q_OBJECT
 public:
  const QString& id() const { return _id; }
  const QUrl& url() const { return _url; }
  const QString& target() const { return _target; }
  qint64 expectedSize() const { return _expectedSize; }
  DownloadState state() const { return _state; }
  double progress() const { return _progress; }
  const QString& error() const { return _error; }
  bool isActive() const;  // queued or transferring

  // Removes a waiting download from the queue or stops a running one; the
  // partial file is dropped.
  void cancel();
  // Stops it keeping the partial file; resume() queues it again and the
  // transfer continues with a range request.
  void pause();
  void resume();
  // Lets a paused download go without touching its partial file, which the
  // next download of the same target continues (its state becomes
  // Cancelled). Nothing happens unless it is paused.
  void release();

  // Replays the events so far to `listener`, then connects it (until
  // `context` dies).
  QMetaObject::Connection listen(QObject* context, std::function<void(const DownloadEvent&)> listener);

 Q_SIGNALS:
  void event(const ovk::downloads::DownloadEvent& event);

 private:
  friend class BackgroundDownloadQueue;
  DownloadRequest(BackgroundDownloadQueue* queue, QUrl url, QString target, qint64 expectedSize);
  void record(DownloadEvent e);
  void setState(DownloadState s);

  QPointer<BackgroundDownloadQueue> _queue;
  QString _id;
  QUrl _url;
  QString _target;
  qint64 _expectedSize = -1;
  DownloadState _state = DownloadState::Queued;
  double _progress = 0;
  QString _error;
  bool _stopping = false;               // a pause or cancel is on its way to the transfer
  std::vector<DownloadEvent> _history;  // states and errors
};

// The background download queue: a fixed number of transfer slots (three
// unless told otherwise), requests taken first in, first out. The queue and
// its events live on the UI thread, the transfers' bytes on the download
// thread; each resumes a partial file left by an earlier attempt with a
// range request.
class BackgroundDownloadQueue : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultSlots = 3;

  explicit BackgroundDownloadQueue(QObject* parent = nullptr);
  ~BackgroundDownloadQueue() override;

  // Sets the number of slots; a queue used before initialize() has the default.
  void initialize(int slots = kDefaultSlots);
  bool isInitialized() const { return _initialized; }

  // Queues a download of `url` into `target` (of `expectedSize` bytes when
  // the caller knows it, see TransferOptions); the handle's first event is
  // the Queued state. A target has one writer: while a request for it is
  // waiting or transferring (and not being stopped) that request is given
  // instead, and a paused one is released for the new request to continue.
  // A transfer never starts while another for its target is still stopping.
  std::shared_ptr<DownloadRequest> enqueue(const QUrl& url, const QString& target, qint64 expectedSize = -1);

  int runningCount() const { return static_cast<int>(_running.size()); }
  int waitingCount() const { return static_cast<int>(_waiting.size()); }

 private:
  friend class DownloadRequest;
  void pump();
  void startTransfer(const std::shared_ptr<DownloadRequest>& request);
  void cancel(DownloadRequest* request);
  void pause(DownloadRequest* request);
  void resume(DownloadRequest* request);
  void release(DownloadRequest* request);
  bool isRunning(const QString& target) const;
  std::shared_ptr<DownloadRequest> take(std::deque<std::shared_ptr<DownloadRequest>>& list,
                                        DownloadRequest* request);

  bool _initialized = false;
  int _slots = kDefaultSlots;
  std::deque<std::shared_ptr<DownloadRequest>> _waiting;
  struct Running {
    std::shared_ptr<DownloadRequest> request;
    FileTransfer* transfer;
    // Every byte is in and the file is being synced and named: its slot
    // serves the next transfer meanwhile.
    bool received = false;
  };
  std::vector<Running> _running;
  std::vector<std::shared_ptr<DownloadRequest>> _paused;
};

}  // namespace ovk::downloads
