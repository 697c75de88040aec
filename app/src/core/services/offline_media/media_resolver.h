#pragma once

#include "core/platform/scope/app_env.h"
#include "core/services/offline_media/offline_cache.h"

#include <QString>

#include <memory>
#include <optional>

namespace ovk {

// What the player plays for one medium: a cached file of at least one byte,
// or the medium's remote signed URL (an empty location when there is none).
struct MediaSource {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Remote;
  QString location;
  std::optional<qint64> bytes;  // local files only

  static MediaSource local(QString path, qint64 length) { return {Kind::Local, std::move(path), length}; }
  static MediaSource remote(QString url) { return {Kind::Remote, std::move(url), std::nullopt}; }
  bool isLocal() const { return kind == Kind::Local; }
};

// Answers, for one medium of a profile, the downloaded file when there is
// one, else the signed URL. Never fails.
class MediaResolver {
 public:
  explicit MediaResolver(std::shared_ptr<OfflineCache> cache) : _cache(std::move(cache)) {}

  MediaSource resolve(const QString& mediaId, const QString& profileId,
                      const std::optional<QString>& signedUrl) const;

 private:
  std::shared_ptr<OfflineCache> _cache;
};

template <>
struct AppEnvFactory<MediaResolver> {
  static std::shared_ptr<MediaResolver> make() {
    return std::make_shared<MediaResolver>(AppEnv::shared<OfflineCache>());
  }
};

}  // namespace ovk
