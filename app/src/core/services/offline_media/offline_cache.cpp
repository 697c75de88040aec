/*
 * Turns profile and medium ids into places on disk and reads, lists, deletes and summarises what
 * lies there. Lookups of one profile go through profileDir, and those for media on through
 * mediaDir; both create what is missing, so even a plain query such as findMedia can leave empty
 * folders behind. writeManifest records how a job ended beside the number of files, and hasContent
 * weighs that record against the folder itself. The sweep of old temporaries instead walks the
 * profile folders already on disk.
 */
#include "core/services/offline_media/offline_cache.h"

#include "core/platform/clock/clock.h"
#include "core/platform/downloads/file_transfer.h"
#include "core/platform/files/known_folders.h"
#include "core/platform/files/safe_name.h"
#include "core/platform/files/stem_lookup.h"
#include "core/services/offline_media/cache_names.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ovk {

// Only the path is worked out here; the folder itself is made by the first profileDir call.
OfflineCache::OfflineCache(QString supportRoot)
    : _base(QDir(supportRoot).filePath(QStringLiteral("offline"))) {}

std::shared_ptr<OfflineCache> AppEnvFactory<OfflineCache>::make() {
  auto cache = std::make_shared<OfflineCache>(KnownFolders::support());
  cache->removeStalePartials();  // once per process, before any job resumes a file
  return cache;
}

// The name is checked before mkpath, so a refused one creates no folder.
std::optional<QString> OfflineCache::ensured(const QString& parent, const QString& name) const {
  const auto path = pathInside(parent, name);
  if (!path || !QDir().mkpath(*path)) return std::nullopt;
  return path;
}

std::optional<QString> OfflineCache::profileDir(const QString& profileId) const {
  const auto name = offline::cacheName(profileId);
  if (!name || !QDir().mkpath(_base)) return std::nullopt;
  return ensured(_base, *name);
}

std::optional<QString> OfflineCache::mediaDir(const QString& profileId) const {
  const auto profile = profileDir(profileId);
  if (!profile) return std::nullopt;
  return ensured(*profile, QStringLiteral("media"));
}

std::optional<QString> OfflineCache::mediaFile(const QString& profileId, const QString& mediaId,
                                               const std::optional<QString>& contentType,
                                               const std::optional<QString>& originalFilename) const {
  // The stem comes first: an id that gives no name returns before mediaDir creates anything.
  const auto stem = offline::cacheName(mediaId);
  if (!stem) return std::nullopt;
  const QString ext = offline::extensionFor(contentType, originalFilename);
  const auto dir = mediaDir(profileId);
  if (!dir) return std::nullopt;
  return pathInside(*dir, *stem + ext);
}

std::optional<QString> OfflineCache::findMedia(const QString& profileId, const QString& mediaId) const {
  const auto stem = offline::cacheName(mediaId);
  if (!stem) return std::nullopt;
  const auto dir = mediaDir(profileId);
  if (!dir) return std::nullopt;
  return findFileByStem(*dir, *stem);
}

std::vector<OfflineCache::StoredFile> OfflineCache::storedMedia(const QString& profileId) const {
  // A folder that cannot be made gives the same empty list as one without files, so callers cannot
  // tell the two apart.
  std::vector<StoredFile> files;
  const auto dir = mediaDir(profileId);
  if (!dir) return files;
  const QFileInfoList entries = QDir(*dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  files.reserve(static_cast<std::size_t>(entries.size()));
  for (const QFileInfo& entry : entries) files.push_back({entry.absoluteFilePath(), entry.size()});
  return files;
}

bool OfflineCache::removeMedium(const QString& profileId, const QString& path) const {
  const auto dir = mediaDir(profileId);
  const QFileInfo file(path);
  // The file's parent must be the media folder itself: a path elsewhere or in a subfolder is
  // refused, and so is a directory.
  if (!dir || QDir(file.absolutePath()) != QDir(*dir) || file.isDir()) return false;
  return !file.exists() || QFile::remove(file.absoluteFilePath());
}

std::optional<json::Json> OfflineCache::readManifest(const QString& profileId) const {
  const auto profile = profileDir(profileId);
  if (!profile) return std::nullopt;
  QFile file(QDir(*profile).filePath(QStringLiteral("manifest.json")));
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = file.readAll();
  if (text.isEmpty()) return std::nullopt;
  // The last argument turns parse exceptions off; broken text comes back as a discarded value,
  // caught by the next check.
  auto decoded = json::Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
  if (decoded.is_discarded() || !decoded.is_object()) return std::nullopt;
  return decoded;
}

bool OfflineCache::hasContent(const QString& profileId) const {
  const auto manifest = readManifest(profileId);
  if (!manifest) return false;
  const auto status = manifest->find("status");
  if (status == manifest->end() || !status->is_string()) return false;
  // A failed job rules content out only when its count is 0: "failed" with 3 media still goes on
  // to the folder check.
  if (status->get<std::string>() == "failed") {
    // A "done" or "media" of another kind counts as nothing done.
    const auto done = manifest->find("done");
    double media = 0;
    if (done != manifest->end() && done->is_object()) {
      const auto count = done->find("media");
      if (count != done->end() && count->is_number()) media = count->get<double>();
    }
    if (media == 0) return false;
  }
  // The status alone is not enough: a job paused before its first file writes "partial" with a
  // count of 0, and files may have been deleted since.
  const auto dir = mediaDir(profileId);
  if (!dir) return false;
  QDirIterator it(*dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  return it.hasNext();
}

bool OfflineCache::writeManifest(const QString& profileId, JobEnd end) const {
  const auto profile = profileDir(profileId);
  const auto media = mediaDir(profileId);
  if (!profile || !media) return false;
  // Counted from the disk, so files left by earlier jobs are included.
  const int count = QDir(*media).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size();
  const char* status = "partial";
  if (end == JobEnd::Complete) status = "complete";
  // With 4 files present a failed job stays "partial"; with none it becomes "failed".
  if (end == JobEnd::Failed && count == 0) status = "failed";
  json::Json manifest = json::Json::object();
  manifest["status"] = status;
  manifest["done"] = json::Json{{"media", count}};
  manifest["updated_at"] = Clock::current().toString(Qt::ISODate).toStdString();
  const std::string text = manifest.dump();
  QSaveFile file(QDir(*profile).filePath(QStringLiteral("manifest.json")));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    // After a short write the new text is dropped, and the previous manifest stays in place.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void OfflineCache::removeStalePartials(std::chrono::hours idle) const {
  // The default of 168 hours puts the cutoff 604800 seconds back.
  const QDateTime cutoff = Clock::current().addSecs(-std::chrono::seconds(idle).count());
  const QStringList profiles = QDir(_base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& profile : profiles) {
    // Joined by hand because mediaDir expects an id, not a folder name, and would create missing
    // folders.
    const QString media = QDir(QDir(_base).filePath(profile)).filePath(QStringLiteral("media"));
    // Only the folder of temporaries is wanted, so "x" merely fills the place of a file name.
    const QString partial =
        downloads::FileTransfer::partialFolderFor(QDir(media).filePath(QStringLiteral("x")));
    const QFileInfoList files =
        QDir(partial).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // A file that cannot be removed is passed over and the sweep goes on.
    for (const QFileInfo& file : files)
      if (file.lastModified().toUTC() < cutoff) QFile::remove(file.absoluteFilePath());
  }
}

}  // namespace ovk
