#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ovk::offline {

// A medium the topic and lesson downloads keep in a profile's offline cache,
// as a list that frees space shows it.
struct CachedMedium {
  QString path;
  // The medium's file name as a download of this run knew it, else the
  // stored file's own name.
  QString name;
  QString topic;  // the topic it was downloaded with, when known
  qint64 bytes = 0;
};

// The profile's downloaded media, in no particular order.
std::vector<CachedMedium> cachedMedia(const QString& profileId);

// Deletes those of `paths` that are files of the profile's media folder, so
// they play from the server again as media never downloaded do. The finished
// download jobs that held them are forgotten: downloading them again looks
// at the cache anew instead of reporting them saved.
void deleteCachedMedia(const QString& profileId, const QStringList& paths);

}  // namespace ovk::offline
