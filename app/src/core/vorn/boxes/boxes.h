#pragma once

// The application's boxes: their names, the adapters of the records they hold
// and the accessors through which services reach them.

#include "core/platform/scope/app_env.h"

#include <vorn/box.h>
#include <vorn/vorn_impl.h>

#include <QCoro/QCoroTask>

#include <memory>

namespace ovk {

struct ClassModel;
struct IdTracker;
struct LessonProgressTracker;
struct LessonTracking;
struct Password;
struct TopicProgressTracker;

namespace box_names {
inline constexpr const char* kLessonTracking = "lessonTracking";
inline constexpr const char* kClasses = "classes";
inline constexpr const char* kIdTracker = "idTracker";
inline constexpr const char* kPasswords = "passwords";
inline constexpr const char* kLessonProgressTracker = "lessonProgressTracker";
inline constexpr const char* kTopicProgressTracker = "topicProgressTracker";
}  // namespace box_names

// Registers the fifteen record adapters (type ids 0 to 14) in start-up order;
// call after the store is initialised and before any box is opened.
void registerRecordAdapters(vorn::VornImpl& store);

// Opens the six boxes of start-up, in order, each with its record type; a
// failed open ends it with that error. Records that cannot be decoded are set
// aside beside their box file (the store says so on the console) and the rest
// of the box opens: these boxes hold a catalogue the server gives again and
// local trackers, and one bad record must not cost the others. Starts the
// migration of passwords that earlier versions kept in "passwords" (see
// password_migration.h).
QCoro::Task<void> openStartupBoxes(vorn::VornImpl& store);

// The open boxes; none opens a box, so each throws the store's "Box not
// found" error before start-up opened it. "passwords" and
// "lessonProgressTracker" are reached through the store by name.
class Boxes {
 public:
  static vorn::Box<std::shared_ptr<ClassModel>> classModels();
  static vorn::Box<std::shared_ptr<LessonTracking>> lessonTracking();
  static vorn::Box<std::shared_ptr<IdTracker>> idTracker();
  static vorn::Box<std::shared_ptr<TopicProgressTracker>> topicProgressTracker();

  // The process-wide store (AppEnv); start-up installs the initialised one.
  static vorn::VornImpl& store() { return AppEnv::get<vorn::VornImpl>(); }
};

}  // namespace ovk

// Until start-up installs the real store, a store without a home folder:
// every box access then fails with the store's own error.
template <>
struct ovk::AppEnvFactory<vorn::VornImpl> {
  static std::shared_ptr<vorn::VornImpl> make();
};
