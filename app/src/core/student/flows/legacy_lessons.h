#pragma once

// The legacy flow's lesson lists as its pages show them. Each function works
// on a copy: the stored class tree is shared by every page and never
// reordered or changed in place.

#include "core/providers/lesson_provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovk {

class ClassProvider;
class LessonTrackingProvider;
class SubjectProvider;
struct Subject;

namespace persisted {
struct Lesson;
struct Topic;
}  // namespace persisted

namespace student::legacy {

using LessonList = LessonProvider::LessonList;

// The kinds of lesson media by file type id; anything else is a document.
inline constexpr qint64 kReadNotesType = 2;
inline constexpr qint64 kAudioType = 3;
inline constexpr qint64 kVideoType = 4;

// The file type id of the lesson's media file, if it has one.
std::optional<qint64> fileTypeOf(const persisted::Lesson& lesson);

// A copy in title order, compared in lower case; equal titles (and lessons
// without one, which count as "") keep their order.
LessonList inTitleOrder(LessonList lessons);

// The topic's lessons for a filter ("video", "audio", "read notes"; anything
// else is every lesson), in title order.
LessonList lessonsFor(const persisted::Topic& topic, const QString& filter);

// The active topic's lessons as the grid shows them (none without a topic
// or a lesson list): what the legacy viewer's Previous and Next follow.
std::optional<LessonList> viewerLessons(const std::shared_ptr<persisted::Topic>& topic);

// The active subject when the active class lists it (by id), else none: a
// class chosen without subjects keeps the holder's earlier subject, whose
// topics belong to another class.
std::shared_ptr<Subject> subjectShown(const ClassProvider* classes, const SubjectProvider* subjects);

// The share, in percent, of the lessons' ids that have a history record;
// lessons without an id are left out, and no ids give 0.
double topicProgress(const persisted::Topic& topic, const LessonTrackingProvider& tracking);

}  // namespace student::legacy
}  // namespace ovk
