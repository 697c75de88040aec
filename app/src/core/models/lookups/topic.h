#pragma once

#include "core/json/json.h"
#include "core/models/lookups/lesson_media.h"
#include "core/models/lookups/unit.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovk {

// A learner's progress through one topic.
struct TopicProgress {
  qint64 completed = 0;
  qint64 total = 0;
  std::optional<double> fractionalCompleted;

  static TopicProgress fromJson(const json::Json& json);
  TopicProgress withFractional(std::optional<double> value) const;
  // The share done, 0 to 1.
  double fraction() const;
};

namespace catalogue {

struct Topic {
  QString id;
  QString code;
  QString name;
  qint64 lessonsCount = 0;
  MediaSummary mediaSummary;
  std::optional<TopicProgress> progress;
  std::vector<LessonMedia> media;

  static Topic fromJson(const json::Json& json);
  Topic withProgress(std::optional<TopicProgress> value) const;
  // The first medium of type "SYLLABUS" (or "NOTES"), if any.
  std::optional<LessonMedia> syllabusMedia() const;
  std::optional<LessonMedia> notesMedia() const;
};

}  // namespace catalogue
}  // namespace ovk
