/*
 * Describes a lesson as an id, a name and a list of media, with questions about its media types
 * that take no stored flags, just the list.
 */
#pragma once

#include "core/json/json.h"
#include "core/models/lookups/lesson_media.h"

#include <QString>

#include <vector>

namespace ovk::catalogue {

struct Lesson {
  QString id;
  QString name;
  std::vector<LessonMedia> media;

  static Lesson fromJson(const json::Json& json);

  // Whether a medium has exactly that media type.
  bool hasNotes() const;
  bool hasNotesAi() const;
  bool hasAudio() const;
  bool hasAudioAi() const;
  bool hasVideo() const;
  bool hasVideoAi() const;

 private:
  bool hasType(const QString& type) const;
};

}  // namespace ovk::catalogue
