/*
 * Checks the found path on disk at each call, so a cached file that has since gone or is empty
 * gives way to the signed URL.
 */
#include "core/services/offline_media/media_resolver.h"

#include <QFileInfo>

namespace ovk {

MediaSource MediaResolver::resolve(const QString& mediaId, const QString& profileId,
                                   const std::optional<QString>& signedUrl) const {
  if (const auto found = _cache->findMedia(profileId, mediaId)) {
    const QFileInfo info(*found);
    if (info.isFile() && info.size() >= 1) return MediaSource::local(*found, info.size());
  }
  return MediaSource::remote(signedUrl.value_or(QString()));
}

}  // namespace ovk
