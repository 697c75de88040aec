/*
 * Keeps two lists of local lesson records, history and bookmarks, newest change first, and tells
 * listeners when one is replaced. Both refreshes run through one coroutine, which gets member
 * pointers to the list it fills and to that list's turn counter, so a bookmark read never cancels
 * a history read. The default constructor starts both reads one after the other, while the lookups
 * answer from the history as last loaded.
 */
#include "core/providers/lesson_tracking_provider.h"

#include "core/models/lesson_tracking.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <set>

namespace ovk {

namespace {

Q_LOGGING_CATEGORY(lcTracking, "ovk.providers.lessonTracking")

// 1 January of the year 0: where a record without a change date sorts.
constexpr std::int64_t kYearZeroMicroseconds = -62167219200LL * 1000000LL;

std::int64_t changedAt(const std::shared_ptr<LessonTracking>& t) {
  return t && t->updatedAt ? t->updatedAt->microsecondsSinceEpoch : kYearZeroMicroseconds;
}

}  // namespace

LessonTrackingProvider::LessonTrackingProvider(QObject* parent)
    : LessonTrackingProvider(LessonTrackingService(), parent) {
  // The pointer goes in as a parameter because a coroutine copies its parameters into its frame,
  // while captures would die with the temporary lambda. It is tested again before the second read,
  // as the provider may be deleted during the first.
  QPointer<LessonTrackingProvider> self(this);
  [](QPointer<LessonTrackingProvider> p) -> QCoro::Task<void> {
    if (p) co_await p->updateHistory();
    if (p) co_await p->updateBookmark();
  }(self);
}

LessonTrackingProvider::LessonTrackingProvider(LessonTrackingService service, QObject* parent)
    : Notifier(parent), _service(std::move(service)) {}

LessonTrackingProvider::~LessonTrackingProvider() = default;

QCoro::Task<void> LessonTrackingProvider::updateHistory() {
  return update(LessonTrackingService::kHistory, &LessonTrackingProvider::_tracks,
                &LessonTrackingProvider::_historyTurn);
}

QCoro::Task<void> LessonTrackingProvider::updateBookmark() {
  return update(LessonTrackingService::kBookmark, &LessonTrackingProvider::_bookmarks,
                &LessonTrackingProvider::_bookmarkTurn);
}

QCoro::Task<void> LessonTrackingProvider::update(const char* type, Tracks LessonTrackingProvider::*into,
                                                 int LessonTrackingProvider::*turn) {
  QPointer<LessonTrackingProvider> self(this);
  const LessonTrackingService service = _service;
  // If a second call raises the counter from 1 to 2 while the first still reads, the first finds 2
  // instead of its 1 and drops its result.
  const int mine = ++(this->*turn);
  const QString typeName = QString::fromLatin1(type);
  Tracks read;
  try {
    read = co_await service.getLessonTracksByType(typeName);
  } catch (const std::exception& e) {
    // A box that cannot be read leaves the rows as they were.
    qCWarning(lcTracking) << "Reading the lesson tracks failed:" << e.what();
    co_return;
  }
  if (!self || self->*turn != mine) co_return;
  // Stable, so records with equal dates, among them all undated and null ones, keep the order they
  // were read in.
  std::stable_sort(read.begin(), read.end(),
                   [](const auto& a, const auto& b) { return changedAt(a) > changedAt(b); });
  self->*into = std::move(read);
  self->notifyListeners();
}

bool LessonTrackingProvider::lessonHistoryExists(qint64 lessonId) const {
  return std::any_of(_tracks.begin(), _tracks.end(),
                     [lessonId](const auto& t) { return t && t->lessonId == lessonId; });
}

std::vector<qint64> LessonTrackingProvider::lessonsHistoryExists(const std::vector<qint64>& lessonIds) const {
  std::set<qint64> visited;
  for (const auto& t : _tracks)
    if (t && t->lessonId) visited.insert(*t->lessonId);
  std::vector<qint64> found;
  std::copy_if(lessonIds.begin(), lessonIds.end(), std::back_inserter(found),
               [&](qint64 id) { return visited.count(id) > 0; });
  return found;
}

}  // namespace ovk
