/*
 * Derives what the legacy pages show from the stored class tree and the providers: lesson lists,
 * the current subject and a topic's progress. lessonsFor and viewerLessons both end in
 * inTitleOrder, so the viewer steps through lessons in the order of the unfiltered list.
 */
#include "core/student/flows/legacy_lessons.h"

#include "core/models/class_model.h"
#include "core/models/lesson.h"
#include "core/models/subject.h"
#include "core/models/topic.h"
#include "core/providers/class_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/subject_provider.h"

#include <algorithm>

namespace ovk::student::legacy {

std::optional<qint64> fileTypeOf(const persisted::Lesson& lesson) {
  if (!lesson.media || !lesson.media->fileType) return std::nullopt;
  return lesson.media->fileType->id;
}

LessonList inTitleOrder(LessonList lessons) {
  // A null lesson gets the same empty key as one without a title, so both sort to the front.
  const auto key = [](const std::shared_ptr<persisted::Lesson>& l) {
    return l && l->title ? l->title->toLower() : QString();
  };
  std::stable_sort(lessons.begin(), lessons.end(),
                   [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return lessons;
}

LessonList lessonsFor(const persisted::Topic& topic, const QString& filter) {
  if (!topic.lessons) return {};
  std::optional<qint64> type;
  if (filter == QStringLiteral("video")) type = kVideoType;
  if (filter == QStringLiteral("audio")) type = kAudioType;
  if (filter == QStringLiteral("read notes")) type = kReadNotesType;
  LessonList chosen;
  for (const auto& lesson : *topic.lessons) {
    // An unset type takes every entry, null ones included. With a type set, a lesson without a
    // media file type drops out, because an empty optional never equals a set one.
    if (!type || (lesson && fileTypeOf(*lesson) == type)) chosen.push_back(lesson);
  }
  return inTitleOrder(std::move(chosen));
}

std::optional<LessonList> viewerLessons(const std::shared_ptr<persisted::Topic>& topic) {
  if (!topic || !topic->lessons) return std::nullopt;
  return inTitleOrder(*topic->lessons);
}

std::shared_ptr<Subject> subjectShown(const ClassProvider* classes, const SubjectProvider* subjects) {
  const auto subject = subjects ? subjects->activeSubject() : nullptr;
  const auto activeClass = classes ? classes->activeClass() : nullptr;
  if (!subject || !activeClass || !activeClass->subjects) return nullptr;
  // The same object matches even without an id. Otherwise the listed id must be set, so two
  // missing ids do not count as equal.
  for (const auto& listed : *activeClass->subjects)
    if (listed == subject || (listed && listed->id && listed->id == subject->id)) return subject;
  return nullptr;
}

double topicProgress(const persisted::Topic& topic, const LessonTrackingProvider& tracking) {
  std::vector<qint64> ids;
  if (topic.lessons)
    for (const auto& lesson : *topic.lessons)
      if (lesson && lesson->id) ids.push_back(*lesson->id);
  // Leaves before the division below could become 0 / 0.
  if (ids.empty()) return 0;
  const auto visited = tracking.lessonsHistoryExists(ids);
  // Three ids found out of four give 75; the casts avoid integer division.
  return static_cast<double>(visited.size()) / static_cast<double>(ids.size()) * 100.0;
}

}  // namespace ovk::student::legacy
