/*
 * Steers a job through its flags, while the derived classes do the preparing and the transferring.
 * pause and resume set what the running task reads, and resume starts a new task only when none is
 * under way. checkDiskSpace puts the job in the low-disk state, which retryFromDiskLow leaves by
 * preparing afresh.
 */
#include "core/services/offline_media/download_job.h"

#include "core/platform/files/disk_space.h"
#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/offline_cache.h"

namespace ovk {

void DownloadJob::pause() {
  if (done) return;
  paused = true;
  // Null while no file is being transferred; the flag alone then holds the task back.
  if (*_transfer) (*_transfer)->pause();
  notifyListeners();
}

void DownloadJob::resume() {
  if (done || alreadyCached || diskLow) return;
  paused = false;
  error.reset();
  notifyListeners();
  if (preparing || _initRunning || _transferring) return;
  if (_prepareAgain) {
    // The job is a parameter, not a capture: the coroutine frame keeps its own copy after the
    // temporary lambda is gone.
    [](std::shared_ptr<DownloadJob> job) -> QCoro::Task<void> { co_await job->init(); }(self());
    return;
  }
  [](std::shared_ptr<DownloadJob> job) -> QCoro::Task<void> { co_await job->transfer(); }(self());
}

QCoro::Task<void> DownloadJob::retryFromDiskLow() {
  auto keep = self();
  diskLow = false;
  shortBytes = 0;
  error.reset();  // a file the full device refused starts again
  preparing = true;
  notifyListeners();
  co_await keep->init();
}

QCoro::Task<bool> DownloadJob::checkDiskSpace(qint64 needed) {
  if (needed <= 0) co_return false;
  auto keep = self();
  auto disk = AppEnv::shared<DiskSpace>();
  const QString folder = AppEnv::get<OfflineCache>().baseDir();
  auto volume = co_await disk->volumeOf(folder);
  if (!volume || volume->freeBytes >= needed) co_return false;
  preparing = false;
  diskLow = true;
  diskPath = volume->device;
  // With 500 bytes needed and 300 free, 200 are short.
  shortBytes = needed - volume->freeBytes;
  notifyListeners();
  co_return true;
}

}  // namespace ovk
