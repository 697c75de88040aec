/*
 * Sorts a MIME type into one of four fixed words by looking it up in short lists, the video list
 * first; a type found in neither list and other than PDF ends as "unknown".
 */
#include "core/shared/helpers/file_type_helper.h"

#include <QStringList>

namespace ovk {

QString FileTypeHelper::getFileTypeFromMimeType(const std::optional<QString>& mimeType) {
  static const QStringList kVideo = {QStringLiteral("video/mp4"), QStringLiteral("video/mpeg"),
                                     QStringLiteral("video/ogg"), QStringLiteral("video/webm")};
  static const QStringList kAudio = {QStringLiteral("audio/mpeg"), QStringLiteral("audio/wav"),
                                     QStringLiteral("audio/ogg")};
  // An absent type must leave here, since the lookups below dereference the optional.
  if (!mimeType) return QStringLiteral("unknown");
  // The whole string has to match, so "video/mp4" gives "video" but "video/mp4; codecs=avc1" falls
  // through to "unknown".
  if (kVideo.contains(*mimeType)) return QStringLiteral("video");
  if (kAudio.contains(*mimeType)) return QStringLiteral("audio");
  if (*mimeType == QLatin1String("application/pdf")) return QStringLiteral("pdf");
  return QStringLiteral("unknown");
}

}  // namespace ovk
