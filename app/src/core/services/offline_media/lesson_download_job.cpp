/*
 * Takes one medium from the cache test through the disk check to the transfer. getOrCreate starts
 * init at once for a new job, and init hands over to transfer unless the file is already there,
 * the disk is low or the job is paused. transfer repeats MediumFetch::run as long as a pause was
 * taken back in time, then turns the outcome into the job's flags, byte counts and manifest entry.
 * Progress reaches the dialogs through notifyListeners.
 */
#include "core/services/offline_media/lesson_download_job.h"

#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/medium_fetch.h"
#include "core/services/offline_media/offline_cache.h"

#include <QFileInfo>

namespace ovk {

using offline::MediumFetch;

std::shared_ptr<LessonDownloadJob> LessonDownloadJob::getOrCreate(const LessonMedia& media,
                                                                  const QString& profileId) {
  // operator[] puts an empty pointer under a new key, and the reference lets the lines below fill
  // that slot.
  auto& job = AppEnv::get<DownloadJobs<LessonDownloadJob>>().byKey[{profileId, media.id}];
  if (!job) {
    job.reset(new LessonDownloadJob(media, profileId));
    [](std::shared_ptr<LessonDownloadJob> self) -> QCoro::Task<void> { co_await self->init(); }(job);
  }
  return job;
}

LessonDownloadJob::LessonDownloadJob(LessonMedia m, QString profile)
    : profileId(std::move(profile)), media(std::move(m)) {}

QCoro::Task<void> LessonDownloadJob::init() {
  auto self = shared_from_this();
  InitRun running(_initRunning);
  preparing = true;
  _prepareAgain = false;
  const qint64 expected = offline::expectedSize(media);
  totalBytes = expected;
  notifyListeners();

  auto cache = AppEnv::shared<OfflineCache>();
  const auto file = cache->mediaFile(profileId, media.id, media.contentType, media.originalFilename);
  // With no known size (expected is 0) a file of one byte or more counts as complete.
  if (file && MediumFetch::isComplete(*file, expected)) {
    preparing = false;
    alreadyCached = true;
    receivedBytes = totalBytes = QFileInfo(*file).size();
    notifyListeners();
    co_return;
  }
  const bool low = co_await self->checkDiskSpace(expected);
  if (low) co_return;
  preparing = false;
  notifyListeners();
  // A resume made meanwhile has only cleared the flag, and the transfer then goes ahead from here.
  if (paused) co_return;  // a pause during the checks holds the transfer
  // Cleared before the guard would do it: init still waits when transfer sends its last
  // notification, and a resume made from there would otherwise start nothing.
  _initRunning = false;   // the loop takes over
  co_await self->transfer();
}

QCoro::Task<void> LessonDownloadJob::transfer() {
  auto self = shared_from_this();
  if (_transferring) co_return;
  if (!media.signedUrl || media.signedUrl->isEmpty()) {
    error = QStringLiteral("No download URL available for this lesson.");
    notifyListeners();
    co_return;
  }
  auto cache = AppEnv::shared<OfflineCache>();
  const auto target = cache->mediaFile(profileId, media.id, media.contentType, media.originalFilename);
  if (!target) {
    error = downloads::unstorableText();
    notifyListeners();
    co_return;
  }
  _transferring = true;
  // The callbacks hold the job weakly and so never prolong its life; self keeps it alive while
  // this coroutine runs. A job that is gone counts as paused.
  std::weak_ptr<LessonDownloadJob> weak = self;
  auto isPaused = [weak] {
    auto job = weak.lock();
    return !job || job->paused;
  };
  const qint64 expected = offline::expectedSize(media);
  auto onProgress = [weak, expected](qint64 received, qint64 total) {
    if (auto job = weak.lock()) {
      job->receivedBytes = received;
      // The fetch reports kept bytes with a total of -1, and the expected size is shown instead.
      job->totalBytes = total >= 1 ? total : expected;
      job->notifyListeners();
    }
  };
  MediumFetch::Outcome fetched;
  do {
    fetched = co_await MediumFetch::run(media, *target, isPaused, onProgress, _transfer);
    // Resumed while the pause wound down: go on with the same file.
  } while (fetched.result == MediumFetch::Result::Paused && !paused);
  // Told as the low-disk state when the volume shows the shortfall; else the failure says it.
  if (fetched.result == MediumFetch::Result::Failed && fetched.deviceFull)
    co_await self->checkDiskSpace(fetched.length);
  // Cleared only after the disk check, so that a resume during that wait cannot start a second
  // loop.
  _transferring = false;
  switch (fetched.result) {
    case MediumFetch::Result::Done:
    case MediumFetch::Result::AlreadyComplete:
      done = true;
      receivedBytes = fetched.bytes;
      // A medium without a stated size gets its total from the bytes fetched.
      if (totalBytes < 1) totalBytes = fetched.bytes;
      cache->writeManifest(profileId, OfflineCache::JobEnd::Complete);
      break;
    case MediumFetch::Result::Failed:
      error = fetched.error;
      receivedBytes = fetched.bytes;  // only what was kept for a resume counts
      // The next resume then goes through init instead of straight to transfer.
      _prepareAgain = fetched.freshAddress;
      cache->writeManifest(profileId, OfflineCache::JobEnd::Failed);
      break;
    case MediumFetch::Result::Paused:
      break;
  }
  notifyListeners();
}

}  // namespace ovk
