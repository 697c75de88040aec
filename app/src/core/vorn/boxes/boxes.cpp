/*
 * Connects the application's record types to the box store. Adapters are registered first, then
 * the start-up boxes are opened one after another, and from then on the accessors hand out the
 * open boxes by name and type. Opening and access share the constants in box_names, so both sides
 * mean the same box. The factory at the end supplies the store that AppEnv gives out when no other
 * is installed.
 */
#include "core/vorn/boxes/boxes.h"

#include "core/models/class_model_adapter.h"
#include "core/models/class_subject_adapter.h"
#include "core/models/file_model_adapter.h"
#include "core/models/file_type_adapter.h"
#include "core/models/id_tracker_adapter.h"
#include "core/models/lesson_adapter.h"
#include "core/models/lesson_progress_tracker_adapter.h"
#include "core/models/lesson_tracking_adapter.h"
#include "core/models/lessonable_adapter.h"
#include "core/models/password_adapter.h"
#include "core/models/quizz_adapter.h"
#include "core/models/subject_adapter.h"
#include "core/models/subtopic_adapter.h"
#include "core/models/topic_adapter.h"
#include "core/models/topic_progress_tracker_adapter.h"
#include "core/vorn/boxes/password_migration.h"
#include "core/vorn/qt_executor.h"

#include <QCoreApplication>

namespace ovk {

// Works on the store it is given and not on Boxes::store(), so it can prepare one that is not
// installed in AppEnv yet.
void registerRecordAdapters(vorn::VornImpl& store) {
  store.registerAdapter(std::make_shared<ClassModelAdapter>());
  store.registerAdapter(std::make_shared<ClassSubjectAdapter>());
  store.registerAdapter(std::make_shared<SubjectAdapter>());
  store.registerAdapter(std::make_shared<persisted::TopicAdapter>());
  store.registerAdapter(std::make_shared<SubtopicAdapter>());
  store.registerAdapter(std::make_shared<persisted::LessonAdapter>());
  store.registerAdapter(std::make_shared<LessonTrackingAdapter>());
  store.registerAdapter(std::make_shared<QuizzAdapter>());
  store.registerAdapter(std::make_shared<LessonableAdapter>());
  store.registerAdapter(std::make_shared<FileModelAdapter>());
  store.registerAdapter(std::make_shared<IdTrackerAdapter>());
  store.registerAdapter(std::make_shared<LessonProgressTrackerAdapter>());
  store.registerAdapter(std::make_shared<TopicProgressTrackerAdapter>());
  store.registerAdapter(std::make_shared<FileTypeAdapter>());
  store.registerAdapter(std::make_shared<PasswordAdapter>());
}

// Each open is awaited before the next begins, so an error leaves the later boxes unopened.
QCoro::Task<void> openStartupBoxes(vorn::VornImpl& store) {
  constexpr auto undecodable = vorn::UndecodableRecords::SetAside;
  co_await store.openBox<std::shared_ptr<LessonTracking>>(box_names::kLessonTracking, undecodable);
  co_await store.openBox<std::shared_ptr<ClassModel>>(box_names::kClasses, undecodable);
  co_await store.openBox<std::shared_ptr<IdTracker>>(box_names::kIdTracker, undecodable);
  // The only open whose result is kept, because the migration works on the opened box. It starts
  // before the two tracker boxes are opened, so a failure there does not prevent its start.
  const auto passwords =
      co_await store.openBox<std::shared_ptr<Password>>(box_names::kPasswords, undecodable);
  // Not awaited: the secure store may be slow and nothing waits for it.
  migrateStoredPasswords(passwords);
  co_await store.openBox<std::shared_ptr<LessonProgressTracker>>(box_names::kLessonProgressTracker,
                                                                 undecodable);
  co_await store.openBox<std::shared_ptr<TopicProgressTracker>>(box_names::kTopicProgressTracker,
                                                                undecodable);
}

// The record type here has to be the one openStartupBoxes opened the box with; change both
// together. The same holds for the other accessors.
vorn::Box<std::shared_ptr<ClassModel>> Boxes::classModels() {
  return store().box<std::shared_ptr<ClassModel>>(box_names::kClasses);
}

vorn::Box<std::shared_ptr<LessonTracking>> Boxes::lessonTracking() {
  return store().box<std::shared_ptr<LessonTracking>>(box_names::kLessonTracking);
}

vorn::Box<std::shared_ptr<IdTracker>> Boxes::idTracker() {
  return store().box<std::shared_ptr<IdTracker>>(box_names::kIdTracker);
}

// Of the two progress tracker boxes opened at start-up, this is the one with an accessor here.
vorn::Box<std::shared_ptr<TopicProgressTracker>> Boxes::topicProgressTracker() {
  return store().box<std::shared_ptr<TopicProgressTracker>>(box_names::kTopicProgressTracker);
}

}  // namespace ovk

// The executor is given the application object, and instance() is null until a QCoreApplication
// exists, so that object has to be created before the first use of this store.
std::shared_ptr<vorn::VornImpl> ovk::AppEnvFactory<vorn::VornImpl>::make() {
  return std::make_shared<vorn::VornImpl>(std::make_shared<QtExecutor>(QCoreApplication::instance()));
}
