/*
 * Runs the start-up as one chain of awaited steps, where the active item of one provider supplies
 * the list for the next: class to subjects, subject to topics, topic to lessons. The public
 * coroutine turns the references into guarded pointers and catches errors, while the inner one
 * does the work. Between providers it asks again whether the app is still shown and whether the
 * objects still exist, since either can change during a wait.
 */
#include "core/student/flows/student_startup.h"

#include "core/models/class_model.h"
#include "core/models/subject.h"
#include "core/providers/class_provider.h"
#include "core/providers/lesson_provider.h"
#include "core/providers/lesson_tracking_provider.h"
#include "core/providers/subject_provider.h"
#include "core/providers/topic_provider.h"
#include "core/student/flows/legacy_lessons.h"
#include "core/vorn/boxes/boxes.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cstdint>
#include <exception>

namespace ovk::student {

namespace {

Q_LOGGING_CATEGORY(lcStartUp, "ovk.student.startup")

struct LegacyPointers {
  // A QPointer turns null when its object is destroyed, so a check after a wait tells whether it
  // may still be used.
  QPointer<LessonProvider> lessons;
  QPointer<LessonTrackingProvider> tracking;
};

// The parameters are taken by value because the coroutine keeps them across its waits.
QCoro::Task<void> steps(QPointer<ClassProvider> classes, QPointer<SubjectProvider> subjects,
                        QPointer<TopicProvider> topics, std::function<bool()> stillShown,
                        LegacyPointers legacyState) {
  vorn::VornImpl& store = Boxes::store();
  co_await store.openBox<std::int64_t>("activeClassId");
  co_await store.openBox<std::int64_t>("activeSubjectId");
  if (!stillShown() || !classes) co_return;
  co_await classes->startUp();
  if (!stillShown() || !classes || !subjects) co_return;
  const auto activeClass = classes->activeClass();
  std::vector<std::shared_ptr<Subject>> classSubjects;
  // Without an active class or a subject list the empty vector goes on, so the subject provider is
  // still started.
  if (activeClass && activeClass->subjects) classSubjects = *activeClass->subjects;
  co_await subjects->startUp(std::move(classSubjects));
  if (!stillShown() || !subjects || !topics) co_return;
  const auto activeSubject = subjects->activeSubject();
  std::vector<std::shared_ptr<persisted::Topic>> subjectTopics;
  if (activeSubject && activeSubject->topics) subjectTopics = *activeSubject->topics;
  co_await topics->startUp(std::move(subjectTopics));
  if (!stillShown() || !topics) co_return;
  if (legacyState.tracking) {
    co_await legacyState.tracking->updateHistory();
    // Checked a second time because the object may have gone while the history was read.
    if (legacyState.tracking) co_await legacyState.tracking->updateBookmark();
  }
  if (!stillShown() || !topics || !legacyState.lessons) co_return;
  legacyState.lessons->setLessons(legacy::viewerLessons(topics->activeTopic()));
  co_await legacyState.lessons->startUp();
}

}  // namespace

QCoro::Task<void> runStartUp(ClassProvider& classes, SubjectProvider& subjects, TopicProvider& topics,
                             std::function<bool()> stillShown, LegacyLessonState legacyState) {
  // The providers are QObjects of the app's scope; they may go while a step waits.
  QPointer<ClassProvider> c = &classes;
  QPointer<SubjectProvider> s = &subjects;
  QPointer<TopicProvider> t = &topics;
  LegacyPointers o{legacyState.lessons, legacyState.tracking};
  try {
    // Awaited inside the try block, so an exception from a step is rethrown here and caught below.
    co_await steps(c, s, t, std::move(stillShown), std::move(o));
  } catch (const std::exception& e) {
    qCWarning(lcStartUp) << "Student app start-up failed:" << e.what();
  }
}

}  // namespace ovk::student
