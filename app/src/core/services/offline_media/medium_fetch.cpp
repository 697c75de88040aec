/*
 * Fetches one medium into its target file, with one writer per path at a time. run waits for the
 * path's lease, accepts a complete file as it stands, and otherwise drives a FileTransfer to its
 * end and translates its outcome for the job. The paused callback is asked only before the
 * transfer starts; after that a pause reaches the transfer through the shared running pointer. The
 * small helpers settle what counts as downloadable, complete or in need of a new address.
 */
#include "core/services/offline_media/medium_fetch.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace ovk::offline {

using downloads::FileTransfer;
using downloads::TransferOutcome;

std::chrono::milliseconds MediumFetch::idleTimeout{60000};

// One set for the whole process, without a lock: tryAcquire tests and inserts in two steps, so the
// callers must share one thread.
QSet<QString>& WriterLeases::held() {
  static QSet<QString> paths;
  return paths;
}

bool WriterLeases::tryAcquire(const QString& path) {
  if (held().contains(path)) return false;
  held().insert(path);
  return true;
}

void WriterLeases::release(const QString& path) { held().remove(path); }

bool isDownloadable(const LessonMedia& media) {
  // An id too long for a file name still counts: its job fails on it, never
  // ends "done" without the file.
  return media.signedUrl && !media.signedUrl->isEmpty() && !media.id.isEmpty();
}

// A missing or negative size becomes 0, which means unknown to the callers.
qint64 expectedSize(const LessonMedia& media) { return std::max<qint64>(media.fileSize.value_or(0), 0); }

QString mediumLabel(const LessonMedia& media) {
  return media.originalFilename && !media.originalFilename->isEmpty() ? *media.originalFilename
                                                                      : media.mediaType;
}

bool needsFreshAddress(const TransferOutcome& outcome) {
  return outcome.httpStatus == 401 || outcome.httpStatus == 403 || outcome.httpStatus == 404;
}

bool MediumFetch::isComplete(const QString& path, qint64 expected) {
  const QFileInfo info(path);
  // With 1000 expected, 999 bytes are not complete and 1000 or more are; with 0 expected, one byte
  // is enough.
  return info.isFile() && info.size() >= 1 && (expected <= 0 || info.size() >= expected);
}

namespace {

// Releases the lease when the fetch ends, however it ends.
struct LeaseHolder {
  QString path;
  ~LeaseHolder() { WriterLeases::release(path); }
};

}  // namespace

QCoro::Task<MediumFetch::Outcome> MediumFetch::run(LessonMedia media, QString target,
                                                   std::function<bool()> paused, Progress progress,
                                                   std::shared_ptr<QPointer<FileTransfer>> running,
                                                   std::function<void()> received) {
  // Another job (or a transfer still winding down) writes this file: wait
  // for it, then look at what it left.
  while (!WriterLeases::tryAcquire(target)) {
    // A job paused while it waits leaves without the lease, so there is nothing to release.
    if (paused()) {
      Outcome out;
      out.result = Result::Paused;
      co_return out;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
  }
  // Declared before the transfer and so destroyed after it: the path is not free until the
  // transfer object is gone.
  LeaseHolder lease{target};
  const qint64 expected = expectedSize(media);
  if (isComplete(target, expected)) {
    Outcome out;
    out.result = Result::AlreadyComplete;
    out.bytes = QFileInfo(target).size();
    co_return out;
  }
  QFile::remove(target);  // too short for its medium: fetched again
  // A pause during the wait found no transfer to stop, so the flag is read once more before one is
  // created.
  if (paused()) {
    Outcome out;
    out.result = Result::Paused;
    co_return out;
  }

  downloads::TransferOptions options;
  options.resume = true;
  options.expectedSize = expected > 0 ? expected : -1;
  options.idleTimeout = idleTimeout;
  options.accept = [expected](const QString& temp) {
    // Empty text accepts the file. When the size is unknown, at least one byte is still required.
    return QFileInfo(temp).size() >= std::max<qint64>(expected, 1)
               ? QString()
               : QStringLiteral("The file is shorter than its size");
  };
  const QFileInfo kept(FileTransfer::resumablePathFor(target));
  // Shows the kept bytes at once, before the transfer reports; the total is not known here, hence
  // -1.
  if (kept.isFile() && progress) progress(kept.size(), -1);

  auto transfer = std::make_unique<FileTransfer>(QUrl(*media.signedUrl), target, std::move(options));
  // The transfer is also the context object, so the connection ends with it.
  if (progress) QObject::connect(transfer.get(), &FileTransfer::progress, transfer.get(), progress);
  if (received)
    QObject::connect(transfer.get(), &FileTransfer::received, transfer.get(),
                     [received](qint64) { received(); });
  *running = transfer.get();
  // Set up before start, so that a transfer that finishes at once is not missed.
  auto ended = qCoro(transfer.get(), &FileTransfer::finished);
  transfer->start();
  const TransferOutcome outcome = co_await std::move(ended);
  // The pointer is shared with the job, so it is cleared only while it still names this transfer.
  if (*running == transfer.get()) *running = nullptr;

  Outcome out;
  switch (outcome.status) {
    case TransferOutcome::Status::Completed:
      out.result = Result::Done;
      out.bytes = outcome.bytes;
      break;
    case TransferOutcome::Status::Paused:
    // A cancelled transfer is reported as paused, not as a failure, so the job shows no error.
    case TransferOutcome::Status::Cancelled:
      out.result = Result::Paused;
      break;
    case TransferOutcome::Status::Failed:
      out.result = Result::Failed;
      if (const QFileInfo left(FileTransfer::resumablePathFor(target)); left.isFile())
        out.bytes = left.size();
      out.error = downloads::failureText(outcome);
      out.deviceFull = outcome.disk == TransferOutcome::DiskFault::Full;
      // The larger of the two known sizes: -1 from the transfer and 5000 expected give 5000. It
      // stays -1 when neither is known, and the job's disk check then finds nothing to compare.
      out.length = std::max(outcome.length, expected > 0 ? expected : qint64(-1));
      qWarning().noquote() << "offline media: the download of" << media.id << "failed (HTTP"
                           << outcome.httpStatus
                           << "):" << (outcome.failure ? outcome.failure->detail : QString());
      out.freshAddress = needsFreshAddress(outcome);
      break;
  }
  co_return out;
}

}  // namespace ovk::offline
