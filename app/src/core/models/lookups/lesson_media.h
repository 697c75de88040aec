#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovk {

// One medium of a lesson or a topic.
struct LessonMedia {
  QString id;
  QString mediaType;  // "VIDEO", "AUDIO_AI", "READ_NOTES", "SYLLABUS", ...
  std::optional<QString> contentType;
  std::optional<QString> originalFilename;
  std::optional<qint64> fileSize;
  std::optional<QString> signedUrl;

  static LessonMedia fromJson(const json::Json& json);
  // The media under `key`: items that are not objects are skipped.
  static std::vector<LessonMedia> listUnder(const json::Json& json, std::string_view key);

  // The URL's file extension decides first, the media type after.
  bool isAudio() const;
  bool isVideo() const;
  bool isNotes() const;
};

// A notes document of a lesson.
struct LessonNote {
  QString id;
  std::optional<QString> contentType;
  std::optional<QString> originalFilename;
  std::optional<qint64> fileSize;
  std::optional<QString> signedUrl;

  static LessonNote fromJson(const json::Json& json);

  QString displayFilename() const;  // the file name, else "Lesson notes"
  bool isPdf() const;

 private:
  QString extension() const;  // ".pdf", or "" when there is none
};

}  // namespace ovk
