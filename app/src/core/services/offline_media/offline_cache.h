#pragma once

#include "core/json/json.h"
#include "core/platform/scope/app_env.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace ovk {

// The per-profile store of downloaded media under "<support>/offline": one
// folder per profile with a "media" folder and a "manifest.json". Nothing is
// held in memory: what lies on disk is the state, read anew by each lookup.
// Only complete files ever carry a name in "media" (the download jobs commit
// them by a rename), so any non-empty file found there can be played. Ids
// become names through offline::cacheName; no operation throws, a folder that
// cannot be made or read answers nothing.
class OfflineCache {
 public:
  // How a download job ended, for the manifest.
  enum class JobEnd { Complete, Partial, Failed };

  explicit OfflineCache(QString supportRoot);
  virtual ~OfflineCache() = default;

  // The folders, created (with their parents) when missing.
  std::optional<QString> profileDir(const QString& profileId) const;
  std::optional<QString> mediaDir(const QString& profileId) const;
  // The file a medium is stored under (not created).
  std::optional<QString> mediaFile(const QString& profileId, const QString& mediaId,
                                   const std::optional<QString>& contentType,
                                   const std::optional<QString>& originalFilename) const;
  // The first file in the media folder named by the id, alone or before a dot.
  std::optional<QString> findMedia(const QString& profileId, const QString& mediaId) const;

  // A downloaded file of a profile's media folder.
  struct StoredFile {
    QString path;
    qint64 bytes = 0;
  };
  // Every file of the profile's media folder (the temporaries live elsewhere).
  std::vector<StoredFile> storedMedia(const QString& profileId) const;
  // Deletes a file of the profile's media folder, and nothing outside it; a
  // file already gone counts as deleted.
  bool removeMedium(const QString& profileId, const QString& path) const;

  std::optional<json::Json> readManifest(const QString& profileId) const;
  // Whether the manifest marks the profile as holding content and its media
  // folder has an entry (virtual so the profile chooser's tests can answer).
  virtual bool hasContent(const QString& profileId) const;
  // Writes the manifest atomically; "failed" only for a job that ended in an
  // error with nothing in "media". False when it could not be written.
  bool writeManifest(const QString& profileId, JobEnd end) const;

  // Drops the download temporaries of every profile untouched for `idle`.
  void removeStalePartials(std::chrono::hours idle = std::chrono::hours(24 * 7)) const;

  const QString& baseDir() const { return _base; }

 private:
  std::optional<QString> ensured(const QString& parent, const QString& name) const;

  QString _base;
};

template <>
struct AppEnvFactory<OfflineCache> {
  static std::shared_ptr<OfflineCache> make();
};

}  // namespace ovk
