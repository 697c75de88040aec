#pragma once

#include "core/platform/scope/notifier.h"
#include "core/services/lesson_tracking_service.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace ovk {

namespace persisted {
struct Lesson;
}

// The legacy flow's lessons of the active topic, the lesson shown and its
// neighbours. Every lesson opened is recorded as a local "history" track and
// remembered per user in the box "idTracker" under "lesson_<user id>".
class LessonProvider final : public Notifier {
  Q_OBJECT

 public:
  using LessonList = std::vector<std::shared_ptr<persisted::Lesson>>;

  explicit LessonProvider(QObject* parent = nullptr);
  LessonProvider(SessionAccess session, LessonTrackingService tracking, QObject* parent = nullptr);
  ~LessonProvider() override;

  const std::optional<LessonList>& lessons() const { return _lessons; }
  // Puts the active topic's lessons in place without telling anyone.
  void setLessons(std::optional<LessonList> lessons) { _lessons = std::move(lessons); }
  std::shared_ptr<persisted::Lesson> lesson() const { return _lesson; }
  std::shared_ptr<persisted::Lesson> nextLesson() const { return _next; }
  std::shared_ptr<persisted::Lesson> previousLesson() const { return _previous; }

  // Records the lesson (history track, then the remembered id; both written
  // before anything changes), makes it current with its neighbours in
  // `lessons` and notifies. A lesson without an id records nothing.
  QCoro::Task<void> setLesson(std::shared_ptr<persisted::Lesson> lesson);
  // Starts sending the user's tracks (not awaited), forgets the current
  // lesson and restores the user's remembered one from `lessons` (none when
  // it is not listed). Notifies when the current lesson may have changed.
  QCoro::Task<void> startUp();

 private:
  void recomputeNeighbours();

  SessionAccess _session;
  LessonTrackingService _tracking;
  std::optional<LessonList> _lessons;
  std::shared_ptr<persisted::Lesson> _lesson;
  std::shared_ptr<persisted::Lesson> _next;
  std::shared_ptr<persisted::Lesson> _previous;
};

}  // namespace ovk
