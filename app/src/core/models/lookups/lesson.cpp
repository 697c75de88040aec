/*
 * Reads a catalogue lesson with its media list and answers which kinds of media it has by
 * searching that list on each call.
 */
#include "core/models/lookups/lesson.h"

#include <algorithm>

namespace ovk::catalogue {

Lesson Lesson::fromJson(const json::Json& json) {
  json::requireObject(json, "lesson");
  return {json::textOr(json, "id"), json::textOr(json, "name"), LessonMedia::listUnder(json, "media")};
}

// The match is exact and case-sensitive; a lesson without media has no type at all.
bool Lesson::hasType(const QString& type) const {
  return std::any_of(media.begin(), media.end(), [&](const LessonMedia& m) { return m.mediaType == type; });
}

// A lesson with only "READ_NOTES_AI" gives false here and true from hasNotesAi().
bool Lesson::hasNotes() const { return hasType(QStringLiteral("READ_NOTES")); }
bool Lesson::hasNotesAi() const { return hasType(QStringLiteral("READ_NOTES_AI")); }
bool Lesson::hasAudio() const { return hasType(QStringLiteral("AUDIO")); }
bool Lesson::hasAudioAi() const { return hasType(QStringLiteral("AUDIO_AI")); }
bool Lesson::hasVideo() const { return hasType(QStringLiteral("VIDEO")); }
bool Lesson::hasVideoAi() const { return hasType(QStringLiteral("VIDEO_AI")); }

}  // namespace ovk::catalogue
