#pragma once

#include "core/errors/error_model.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace ovk::downloads {

// How one transfer ended.
struct TransferOutcome {
  enum class Status { Completed, Failed, Cancelled, Paused };
  // Failed on this device rather than on the way: the file could not be
  // written, synced or named there, or the device had no room left for it.
  enum class DiskFault { None, Unwritable, Full };
  Status status = Status::Failed;
  int httpStatus = 0;              // 0 when no reply arrived
  qint64 bytes = 0;                // the size of the complete file (Completed)
  std::optional<Failure> failure;  // Failed: what went wrong (no signed query in it)
  bool oversized = false;          // Failed: the file is larger than the options allow
  DiskFault disk = DiskFault::None;
  // Failed: the file's whole length as the reply announced it (else the
  // caller's expected size), -1 when unknown; what it needs on the device.
  qint64 length = -1;

  bool completed() const { return status == Status::Completed; }
};

// The user's words for a failed transfer: a sentence of its own for a full
// device, for a file that could not be written and for a connection lost
// once the file had started; else the error model's connection and time-out
// texts, or its general text. Never a status, an address or a path: the
// failure's detail is for the log.
QString failureText(const TransferOutcome& outcome);
// The user's words for a file whose name (its id or the server's name)
// cannot make a safe file name, so it is never saved.
QString unstorableText();

struct TransferOptions {
  // Continue the partial file left for the target by an earlier transfer,
  // with a range request tied to the version it came from (If-Range with
  // the first reply's strong ETag, else its Last-Modified). A partial file
  // without its version, or whose total disagrees with the expected size
  // or the range answer, starts over. Without it any leftover is discarded.
  bool resume = false;
  // The file's size when the caller knows it (a file record's): it decides
  // completion when the reply announces no length. -1 when unknown.
  qint64 expectedSize = -1;
  // No byte for this long fails the transfer (a stalled connection).
  std::chrono::milliseconds idleTimeout{60000};
  // A last check of the complete temporary file before it takes the final
  // name; a non-empty text fails the transfer with that text. It runs on
  // the download thread's commit worker, never after the transfer is gone.
  std::function<QString(const QString& tempPath)> accept;
  // Extra request headers (a bearer token). A transfer that sends any
  // follows no redirect, so they never reach another address.
  QList<std::pair<QByteArray, QByteArray>> headers;
  // A file larger than this fails the transfer, whether its length is
  // announced or not; -1 for no limit.
  qint64 maxBytes = -1;
  // The temporary goes beside the target (a file the user chose, maybe on
  // another volume) instead of the partial folder; it is never resumed.
  bool temporaryBesideTarget = false;
};

class TransferJob;

// One GET of an http(s) address into a file. The bytes go to a temporary
// file in the partial folder beside the target's folder (or, when asked,
// beside the target); it takes the
// target's name only when complete and verified: status 200 (or 206
// answering our range), and as many bytes as the file's length (announced by
// Content-Length or a 206's Content-Range, else the caller's expected size),
// or, when none of these is known, a chunked body that ended properly. A
// failed or cancelled transfer leaves nothing under the target's name (and
// no temporary file, unless kept for resuming).
//
// The object lives on the UI thread; the reply and the file writes run on
// the download thread (DownloadThread), which sends back progress at most
// about 30 times a second and the outcome. Once every byte is in and
// checked, received() comes, then the file is synced to the disk and named
// on the commit worker, and finished() tells how that ended: the caller can
// start its next transfer while the disk catches up.
class FileTransfer : public QObject {
  Q_OBJECT
 public:
  FileTransfer(QUrl url, QString target, TransferOptions options = {}, QObject* parent = nullptr);
  ~FileTransfer() override;

  void start();
  // Stops the transfer: cancel drops the partial file, pause keeps it for a
  // later resume. Nothing happens once the transfer has ended; a transfer
  // that completed meanwhile, or whose bytes are all in (received() came or
  // is on its way), reports how its commit ends instead.
  void cancel();
  void pause();

  bool isRunning() const { return _started && !_ended; }
  const QUrl& url() const { return _url; }
  const QString& target() const { return _target; }
  // Temporaries live in a folder of their own beside the target's folder,
  // "<parent>/.partial-<folder>": no server-given name can reach it, so a
  // slug never names a temporary and the sweep touches only temporaries.
  static QString partialFolderFor(const QString& target);
  static QString resumablePathFor(const QString& target);
  // Drops the partial file kept for `target`, unless a transfer is using it.
  static void discardResumable(const QString& target);
  // The address as it may appear in texts: without user info, query or fragment.
  static QString displayUrl(const QUrl& url);

 Q_SIGNALS:
  void progress(qint64 received, qint64 total);  // total -1 when unknown
  void received(qint64 bytes);                   // the whole file, now being committed
  void finished(const ovk::downloads::TransferOutcome& outcome);

 private:
  friend class TransferJob;
  enum class Stop { Cancel, Pause };
  void stop(Stop how);
  void onJobProgress(qint64 received, qint64 total);
  void onJobReceived(qint64 bytes);
  void onJobEnded(const TransferOutcome& outcome);

  QUrl _url;
  QString _target;
  TransferOptions _options;
  QPointer<TransferJob> _job;  // on the download thread; touched there only
  bool _started = false;
  bool _ended = false;
};

}  // namespace ovk::downloads
