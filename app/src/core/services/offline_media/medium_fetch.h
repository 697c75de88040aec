#pragma once

#include "core/models/lookups/lesson_media.h"
#include "core/platform/downloads/file_transfer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace ovk::offline {

// The process-wide lease on a cached file's final path: one writer per file,
// whichever job (topic or lesson) holds it.
class WriterLeases {
 public:
  static bool tryAcquire(const QString& path);
  static void release(const QString& path);

 private:
  static QSet<QString>& held();
};

// A medium the jobs fetch: it has an id and a signed URL.
bool isDownloadable(const LessonMedia& media);
// The medium's expected size; missing or negative counts 0.
qint64 expectedSize(const LessonMedia& media);
// What a list calls the medium: its original file name, else its media type.
QString mediumLabel(const LessonMedia& media);

// Whether a failure means the signed address has to be fetched again.
bool needsFreshAddress(const downloads::TransferOutcome& outcome);

// One medium's file into the offline cache, shared by the topic and the
// lesson jobs: the complete-file test, the writer lease, and a resumable
// transfer that keeps a paused or cut file for a range request and commits
// by a rename only a complete file of at least the expected size.
class MediumFetch {
 public:
  enum class Result { Done, AlreadyComplete, Paused, Failed };
  struct Outcome {
    Result result = Result::Failed;
    // The file's bytes (Done, AlreadyComplete); Failed: those kept for a resume.
    qint64 bytes = 0;
    QString error;              // Failed
    bool freshAddress = false;  // Failed: the address was refused or has expired
    bool deviceFull = false;    // Failed: the device had no room left for the file
    qint64 length = -1;         // deviceFull: the file's whole length, -1 when unknown
  };

  // How long a transfer may go without a byte; tests shorten it.
  static std::chrono::milliseconds idleTimeout;

  // Reports the bytes of the file so far (a kept partial file counts) and
  // its length when the server announced it (else -1).
  using Progress = std::function<void(qint64 received, qint64 total)>;

  // Fetches `media` into `target` unless `paused()` holds once the lease is
  // taken. `running` points at the transfer while it runs, for a pause,
  // until another fetch takes it over. `received` is told when every byte is
  // in and the file is being synced and named: the result (Done, or Failed
  // when that fails) follows.
  static QCoro::Task<Outcome> run(LessonMedia media, QString target, std::function<bool()> paused,
                                  Progress progress,
                                  std::shared_ptr<QPointer<downloads::FileTransfer>> running,
                                  std::function<void()> received = {});

  // The cached file is complete: at least one byte, and at least the
  // expected size when there is one.
  static bool isComplete(const QString& path, qint64 expected);
};

}  // namespace ovk::offline
