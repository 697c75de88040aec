#include "core/services/offline_media/cached_media.h"

#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/lesson_download_job.h"
#include "core/services/offline_media/medium_fetch.h"
#include "core/services/offline_media/offline_cache.h"
#include "core/services/offline_media/topic_download_job.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace ovk::offline {

namespace {

// The file the cache keeps `media` under for the profile, as the folder's
// listing names it; empty when none.
QString fileOf(const OfflineCache& cache, const QString& profileId, const LessonMedia& media) {
  const auto path = cache.mediaFile(profileId, media.id, media.contentType, media.originalFilename);
  return path ? QFileInfo(*path).absoluteFilePath() : QString();
}

}  // namespace

std::vector<CachedMedium> cachedMedia(const QString& profileId) {
  const auto cache = AppEnv::shared<OfflineCache>();
  // What the jobs of this run know of the files: the cache keeps no names.
  QHash<QString, CachedMedium> known;
  for (const auto& [key, job] : AppEnv::get<DownloadJobs<TopicDownloadJob>>().byKey) {
    if (key.first != profileId) continue;
    for (const LessonMedia& m : job->medias)
      known.insert(fileOf(*cache, profileId, m), {{}, mediumLabel(m), job->topic.name, 0});
  }
  for (const auto& [key, job] : AppEnv::get<DownloadJobs<LessonDownloadJob>>().byKey)
    if (key.first == profileId)
      known.insert(fileOf(*cache, profileId, job->media), {{}, mediumLabel(job->media), {}, 0});

  std::vector<CachedMedium> media;
  for (const OfflineCache::StoredFile& file : cache->storedMedia(profileId)) {
    CachedMedium row = known.value(file.path, {{}, QFileInfo(file.path).fileName(), {}, 0});
    row.path = file.path;
    row.bytes = file.bytes;
    media.push_back(std::move(row));
  }
  return media;
}

void deleteCachedMedia(const QString& profileId, const QStringList& paths) {
  if (paths.isEmpty()) return;
  const auto cache = AppEnv::shared<OfflineCache>();
  QSet<QString> deleted;
  for (const QString& path : paths)
    if (cache->removeMedium(profileId, path)) deleted.insert(path);
  if (deleted.isEmpty()) return;
  cache->writeManifest(profileId, OfflineCache::JobEnd::Partial);  // its count follows the folder

  auto& topics = AppEnv::get<DownloadJobs<TopicDownloadJob>>().byKey;
  for (auto it = topics.begin(); it != topics.end();) {
    const TopicDownloadJob& job = *it->second;
    // A topic found whole in the cache kept no list of its media: it may hold any of them.
    bool held = it->first.first == profileId && job.alreadyCached;
    if (it->first.first == profileId && job.done)
      for (const LessonMedia& m : job.medias) held = held || deleted.contains(fileOf(*cache, profileId, m));
    it = held ? topics.erase(it) : std::next(it);
  }
  auto& lessons = AppEnv::get<DownloadJobs<LessonDownloadJob>>().byKey;
  for (auto it = lessons.begin(); it != lessons.end();) {
    const LessonDownloadJob& job = *it->second;
    const bool held = it->first.first == profileId && (job.done || job.alreadyCached) &&
                      deleted.contains(fileOf(*cache, profileId, job.media));
    it = held ? lessons.erase(it) : std::next(it);
  }
}

}  // namespace ovk::offline
