#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace ovk {

class ClassProvider;
class LessonProvider;
class LessonTrackingProvider;
class SubjectProvider;
class TopicProvider;

namespace student {

// The legacy flow's lesson state the start-up restores, when the app has it.
struct LegacyLessonState {
  LessonProvider* lessons = nullptr;
  LessonTrackingProvider* tracking = nullptr;
};

// What the student app does once it is shown: opens the int boxes
// "activeClassId" and "activeSubjectId", then starts the class, subject and
// topic holders of the legacy flow in turn, each from the one before; then
// reads the user's lesson history and bookmarks anew, gives the lesson state
// the active topic's lessons (in the grid's order) and restores the last
// lesson. Every start belongs to a sign-in, so nothing of an earlier user
// stays. Stops as soon as `stillShown` answers false. A failing step is
// logged and ends the start-up; it never reaches the caller.
QCoro::Task<void> runStartUp(ClassProvider& classes, SubjectProvider& subjects, TopicProvider& topics,
                             std::function<bool()> stillShown, LegacyLessonState legacyState = {});

}  // namespace student
}  // namespace ovk
