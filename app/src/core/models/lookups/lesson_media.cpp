/*
 * Turns JSON media and lesson notes into records and sorts them into audio, video, notes and PDF.
 * The media questions share one extension test on the signed URL, which outranks the declared
 * media type because it is asked first. LessonNote looks for an extension in the original
 * filename, then in the URL, and falls back on the content type when neither has one.
 */
#include "core/models/lookups/lesson_media.h"

#include <QUrl>

#include <array>

namespace ovk {

namespace {

constexpr std::array kAudioExtensions{".mp3", ".m4a", ".wav", ".aac", ".ogg", ".flac", ".opus"};
constexpr std::array kVideoExtensions{".mp4", ".m4v", ".mov", ".webm", ".mkv"};
constexpr std::array kDocumentExtensions{".pdf"};

template <std::size_t N>
bool urlEndsWith(const std::optional<QString>& signedUrl, const std::array<const char*, N>& extensions) {
  if (!signedUrl || signedUrl->isEmpty()) return false;
  const QUrl url(*signedUrl);
  // Testing the path alone leaves the query string out, so "/a/Talk.MP3?sig=1" is compared as
  // "/a/talk.mp3" and matches ".mp3".
  const QString tested = (url.isValid() ? url.path() : *signedUrl).toLower();
  for (const char* ext : extensions) {
    if (tested.endsWith(QLatin1String(ext))) return true;
  }
  return false;
}

}  // namespace

LessonMedia LessonMedia::fromJson(const json::Json& json) {
  json::requireObject(json, "medium");
  return {json::textOr(json, "id"),           json::textOr(json, "media_type"),
          json::textOf(json, "content_type"), json::textOf(json, "original_filename"),
          json::truncated(json, "file_size"), json::textOf(json, "signed_url")};
}

std::vector<LessonMedia> LessonMedia::listUnder(const json::Json& json, std::string_view key) {
  return json::objectsOf<LessonMedia>(json::array(json, key), &LessonMedia::fromJson);
}

bool LessonMedia::isAudio() const {
  if (urlEndsWith(signedUrl, kAudioExtensions)) return true;
  // A known extension of another kind settles it: "AUDIO" with a ".mp4" URL is not audio. Without
  // one the prefix decides, and it takes "AUDIO_AI" too.
  if (urlEndsWith(signedUrl, kVideoExtensions) || urlEndsWith(signedUrl, kDocumentExtensions)) return false;
  return mediaType.startsWith(QStringLiteral("AUDIO"));
}

bool LessonMedia::isVideo() const {
  if (urlEndsWith(signedUrl, kVideoExtensions)) return true;
  if (urlEndsWith(signedUrl, kAudioExtensions) || urlEndsWith(signedUrl, kDocumentExtensions)) return false;
  return mediaType.startsWith(QStringLiteral("VIDEO"));
}

bool LessonMedia::isNotes() const {
  // Documents are not tested here, since a ".pdf" URL agrees with notes; the media type must still
  // start with "READ_NOTES".
  if (urlEndsWith(signedUrl, kAudioExtensions) || urlEndsWith(signedUrl, kVideoExtensions)) return false;
  return mediaType.startsWith(QStringLiteral("READ_NOTES"));
}

LessonNote LessonNote::fromJson(const json::Json& json) {
  json::requireObject(json, "lesson note");
  return {json::textOr(json, "id"), json::textOf(json, "content_type"),
          json::textOf(json, "original_filename"), json::truncated(json, "file_size"),
          json::textOf(json, "signed_url")};
}

QString LessonNote::displayFilename() const {
  return originalFilename && !originalFilename->isEmpty() ? *originalFilename
                                                          : QStringLiteral("Lesson notes");
}

QString LessonNote::extension() const {
  // Both uses check for a dot first, because without one lastIndexOf gives -1 and there is no
  // extension to cut.
  const auto fromLastDot = [](const QString& s) { return s.mid(s.lastIndexOf(QLatin1Char('.'))).toLower(); };
  if (originalFilename && originalFilename->contains(QLatin1Char('.'))) return fromLastDot(*originalFilename);
  if (!signedUrl || signedUrl->isEmpty()) return {};
  const QUrl url(*signedUrl);
  if (!url.isValid() || !url.path().contains(QLatin1Char('.'))) return {};
  return fromLastDot(url.path());
}

bool LessonNote::isPdf() const {
  const QString ext = extension();
  // An extension overrides the content type: "notes.docx" sent as "application/pdf" is not a PDF.
  if (!ext.isEmpty()) return ext == QStringLiteral(".pdf");
  return contentType && contentType->toLower() == QStringLiteral("application/pdf");
}

}  // namespace ovk
