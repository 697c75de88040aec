#include "core/services/offline_media/topic_download_job.h"

#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/medium_fetch.h"
#include "core/services/offline_media/offline_cache.h"

#include <QFileInfo>

#include <cmath>

namespace ovk {

using offline::MediumFetch;

std::shared_ptr<TopicDownloadJob> TopicDownloadJob::getOrCreate(const QString& profileId,
                                                                const catalogue::Topic& topic) {
  auto& job = AppEnv::get<DownloadJobs<TopicDownloadJob>>().byKey[{profileId, topic.id}];
  if (!job) {
    job.reset(new TopicDownloadJob(profileId, topic));
    [](std::shared_ptr<TopicDownloadJob> self) -> QCoro::Task<void> { co_await self->init(); }(job);
  }
  return job;
}

TopicDownloadJob::TopicDownloadJob(QString profile, catalogue::Topic t)
    : profileId(std::move(profile)), topic(std::move(t)) {}

qint64 TopicDownloadJob::sizeFrom(int first) const {
  qint64 total = 0;
  for (int i = std::max(first, 0); i < static_cast<int>(medias.size()); ++i)
    total += offline::expectedSize(medias[static_cast<size_t>(i)]);
  return total;
}

int TopicDownloadJob::percentage() const {
  if (nothingToFetch) return 0;
  if (done) return 100;  // media without a size leave the total short
  if (totalBytes < 1) return 0;
  return static_cast<int>(std::lround(static_cast<double>(doneBytes + currentBytes) / totalBytes * 100));
}

QCoro::Task<void> TopicDownloadJob::init() {
  auto self = shared_from_this();
  InitRun running(_initRunning);
  preparing = true;
  error.reset();
  _prepareAgain = false;
  notifyListeners();

  const QString topicId = topic.id;
  auto result = co_await _lookups.getTopicLessons(topicId);
  if (!result.succeeded()) {
    preparing = false;
    _prepareAgain = true;  // a resume loads the list again
    error = QStringLiteral("Could not load lessons: ") + result.error().message.value_or(QString());
    notifyListeners();
    co_return;
  }
  std::vector<LessonMedia> list;
  for (const LessonMedia& m : topic.media)
    if (offline::isDownloadable(m)) list.push_back(m);
  for (const catalogue::Lesson& lesson : result.value())
    for (const LessonMedia& m : lesson.media)
      if (offline::isDownloadable(m)) list.push_back(m);
  if (list.empty()) {
    preparing = false;
    done = true;
    nothingToFetch = true;
    notifyListeners();
    co_return;
  }

  auto cache = AppEnv::shared<OfflineCache>();
  bool allCached = true;
  qint64 total = 0;
  for (const LessonMedia& m : list) {
    total += offline::expectedSize(m);
    const auto file = cache->mediaFile(profileId, m.id, m.contentType, m.originalFilename);
    allCached = allCached && file && MediumFetch::isComplete(*file, offline::expectedSize(m));
  }
  if (allCached) {
    preparing = false;
    alreadyCached = true;
    notifyListeners();
    co_return;
  }
  medias = std::move(list);
  totalBytes = total;
  // A new preparation (fresh addresses) starts the count again from the first file.
  index = 0;
  doneBytes = 0;
  currentBytes = 0;
  preparing = false;
  notifyListeners();

  const bool low = co_await self->checkDiskSpace(total);
  if (low) co_return;
  if (paused) co_return;  // a pause during the checks holds the first transfer
  _initRunning = false;   // the loop takes over
  co_await self->transfer();
}

std::optional<TopicDownloadJob::Fetch> TopicDownloadJob::startFetch(int at) {
  const LessonMedia media = medias[static_cast<size_t>(at)];
  const auto target =
      AppEnv::get<OfflineCache>().mediaFile(profileId, media.id, media.contentType, media.originalFilename);
  if (!target) return std::nullopt;
  std::weak_ptr<TopicDownloadJob> weak = shared_from_this();
  auto state = std::make_shared<Fetch::State>();
  auto isPaused = [weak] {
    auto job = weak.lock();
    return !job || job->paused;
  };
  auto onProgress = [weak, state](qint64 bytes, qint64) {
    auto job = weak.lock();
    if (!job) return;
    if (!state->current) {
      state->held = bytes;
      return;
    }
    job->currentBytes = bytes;
    job->notifyListeners();
  };
  auto onReceived = [weak, at, state] {
    state->received = true;
    auto job = weak.lock();
    if (job && state->current) job->fetchAhead(at);
  };
  return Fetch{at, MediumFetch::run(media, *target, isPaused, onProgress, _transfer, onReceived), state};
}

void TopicDownloadJob::fetchAhead(int after) {
  if (_ahead || paused || after + 1 >= static_cast<int>(medias.size())) return;
  _ahead = startFetch(after + 1);
}

QCoro::Task<void> TopicDownloadJob::transfer() {
  auto self = shared_from_this();
  if (_transferring) co_return;
  _transferring = true;
  auto cache = AppEnv::shared<OfflineCache>();
  bool failed = false;
  // The first file that lands marks the profile (so a crash later still
  // leaves it marked); the end writes the final count. A write per file
  // would wait for the disk between every two transfers.
  bool marked = false;
  std::optional<qint64> roomNeeded;  // the device was full: what the rest needs there
  for (;;) {
    while (index < static_cast<int>(medias.size())) {
      if (paused) break;
      std::optional<Fetch> fetch;
      if (_ahead && _ahead->at == index) {
        fetch = std::move(_ahead);
        _ahead.reset();
      } else {
        fetch = startFetch(index);
      }
      if (!fetch) {
        error = downloads::unstorableText();
        _prepareAgain = true;  // the server may have mended the name since
        failed = true;
        notifyListeners();
        break;
      }
      Fetch::State& state = *fetch->state;
      state.current = true;
      if (state.held >= 0) {
        currentBytes = state.held;
        notifyListeners();
      }
      if (state.received) fetchAhead(index);
      const LessonMedia media = medias[static_cast<size_t>(index)];
      auto fetched = co_await std::move(fetch->task);
      if (fetched.result == MediumFetch::Result::Paused) {
        if (paused) break;
        continue;  // resumed while the pause wound down: the same file again
      }
      if (fetched.result == MediumFetch::Result::Failed) {
        error = fetched.error;
        currentBytes = fetched.bytes;  // only what was kept for a resume counts
        // A resume reads the list again: fresh addresses and mended names come with it.
        _prepareAgain = true;
        if (fetched.deviceFull) roomNeeded = std::max(fetched.length, qint64(0)) + sizeFrom(index + 1);
        failed = true;
        notifyListeners();
        break;
      }
      const qint64 expected = offline::expectedSize(media);
      if (fetched.result == MediumFetch::Result::AlreadyComplete)
        currentBytes = expected > 0 ? expected : fetched.bytes;
      else
        currentBytes = fetched.bytes;
      doneBytes += currentBytes;
      currentBytes = 0;
      ++index;
      if (fetched.result == MediumFetch::Result::Done && !marked)
        marked = cache->writeManifest(profileId, OfflineCache::JobEnd::Partial);
      notifyListeners();
    }
    if (!_ahead) break;
    // The loop stopped with the next file under way: it keeps what arrived
    // for the resume (or takes its name, when its bytes were all in).
    if (*_transfer) (*_transfer)->pause();
    co_await std::move(_ahead->task);
    _ahead.reset();
    if (failed || paused || index >= static_cast<int>(medias.size())) break;
    // else resumed while that file wound down: go on
  }
  // Told as the low-disk state when the volume shows the shortfall; else the failure says it.
  if (roomNeeded) co_await self->checkDiskSpace(*roomNeeded);
  _transferring = false;
  if (!failed && index >= static_cast<int>(medias.size())) {
    done = true;
    cache->writeManifest(profileId, OfflineCache::JobEnd::Complete);
    notifyListeners();
  } else if (failed) {
    cache->writeManifest(profileId, OfflineCache::JobEnd::Failed);
  } else {
    cache->writeManifest(profileId, OfflineCache::JobEnd::Partial);
  }
}

}  // namespace ovk
