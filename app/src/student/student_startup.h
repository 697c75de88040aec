#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace ovk {

class ClassProvider;
class SubjectProvider;
class TopicProvider;

namespace student {

// What the student app does once it is shown: opens the int boxes
// "activeClassId" and "activeSubjectId", then starts the class, subject and
// topic holders of the older flow in turn, each from the one before. Stops
// as soon as `stillShown` answers false. A failing step is logged and ends
// the start-up; it never reaches the caller.
QCoro::Task<void> runStartUp(ClassProvider& classes, SubjectProvider& subjects, TopicProvider& topics,
                             std::function<bool()> stillShown);

}  // namespace student
}  // namespace ovk
