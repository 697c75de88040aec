/*
 * Tracks the current lesson and its neighbours in the active topic's list. setLesson writes the
 * track and the remembered id, then switches the lesson, works out the neighbours and notifies;
 * startUp restores the lesson from the remembered id. Both rely on _lessons, so setLessons has to
 * come first for neighbours or a restored lesson to be found.
 */
#include "core/providers/lesson_provider.h"

#include "core/models/id_tracker.h"
#include "core/models/lesson.h"
#include "core/providers/remembered_choice.h"

#include <QPointer>

namespace ovk {

namespace {

// The first listed lesson with this id; lessons without an id never match.
std::shared_ptr<persisted::Lesson> findById(const LessonProvider::LessonList& lessons, qint64 id) {
  for (const auto& listed : lessons)
    if (listed && listed->id && *listed->id == id) return listed;
  return nullptr;
}

}  // namespace

LessonProvider::LessonProvider(QObject* parent)
    : LessonProvider(SessionAccess::standard(), LessonTrackingService(), parent) {}

LessonProvider::LessonProvider(SessionAccess session, LessonTrackingService tracking, QObject* parent)
    : Notifier(parent), _session(std::move(session)), _tracking(std::move(tracking)) {}

LessonProvider::~LessonProvider() = default;

QCoro::Task<void> LessonProvider::setLesson(std::shared_ptr<persisted::Lesson> lesson) {
  QPointer<LessonProvider> self(this);
  const SessionAccess session = _session;
  // These copies live in the coroutine, so a provider destroyed during a wait does not take them
  // away.
  const LessonTrackingService tracking = _tracking;
  const qint64 userId = co_await storedUserId(session);
  if (!self) co_return;
  // A track or remembered id without a lesson id would name no lesson.
  if (lesson && lesson->id) {
    const qint64 lessonId = *lesson->id;
    const QString history = QString::fromLatin1(LessonTrackingService::kHistory);
    co_await tracking.addLessonTrack(lessonId, history);
    auto saved = remembered_choice::save(remembered_choice::kLesson, userId, lessonId);
    co_await saved;
    if (!self) co_return;
  }
  _lesson = std::move(lesson);
  // Reads _lesson, so it must follow the assignment.
  recomputeNeighbours();
  notifyListeners();
}

void LessonProvider::recomputeNeighbours() {
  _previous = nullptr;
  _next = nullptr;
  if (!_lessons) return;
  const LessonList& list = *_lessons;
  const qint64 id = _lesson ? _lesson->id.value_or(0) : 0;
  // With ids 5, 7 and 9 and lesson 7 current, index becomes 1: previous is 5 and next is 9. At
  // lesson 9, index + 1 is 3, past the end, so there is no next. Without a match index stays -1,
  // which leaves previous empty and makes the first listed lesson the next one.
  int index = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] && list[i]->id && *list[i]->id == id) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (_lesson && index > 0) _previous = list[static_cast<std::size_t>(index - 1)];
  if (static_cast<std::size_t>(index + 1) < list.size()) _next = list[static_cast<std::size_t>(index + 1)];
}

QCoro::Task<void> LessonProvider::startUp() {
  QPointer<LessonProvider> self(this);
  const SessionAccess session = _session;
  const LessonTrackingService tracking = _tracking;
  const qint64 userId = co_await storedUserId(session);
  if (!self) co_return;
  // Not awaited, and its outcome is of no use here.
  [](LessonTrackingService t) -> QCoro::Task<void> {
    const auto synced = co_await t.syncLessonTracking();
    (void)synced;
  }(tracking);
  // Another user may have signed in since the last start: their lesson is
  // not this user's.
  const bool hadLesson = _lesson || _next || _previous;
  // hadLesson has to be read before this clearing; afterwards nothing would show that listeners
  // must hear of the loss.
  _lesson = nullptr;
  _next = nullptr;
  _previous = nullptr;
  const std::shared_ptr<IdTracker> record = remembered_choice::read(remembered_choice::kLesson, userId);
  if (record) {
    // A remembered id that is not listed leaves the lesson null, and listeners are notified all
    // the same.
    if (_lessons && record->id) _lesson = findById(*_lessons, *record->id);
    notifyListeners();
  } else if (hadLesson) {
    notifyListeners();
  }
}

}  // namespace ovk
