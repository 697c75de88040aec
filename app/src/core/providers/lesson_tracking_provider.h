#pragma once

#include "core/platform/scope/notifier.h"
#include "core/services/lesson_tracking_service.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

struct LessonTracking;

// The signed-in user's local lesson history and bookmarks of the legacy flow,
// newest first, as of the last update: the grid's visited marks and the
// sidebar's topic progress read them.
class LessonTrackingProvider final : public Notifier {
  Q_OBJECT

 public:
  using Tracks = std::vector<std::shared_ptr<LessonTracking>>;

  // Starts reading the history, then the bookmarks, without waiting.
  explicit LessonTrackingProvider(QObject* parent = nullptr);
  LessonTrackingProvider(LessonTrackingService service, QObject* parent = nullptr);
  ~LessonTrackingProvider() override;

  const Tracks& tracks() const { return _tracks; }
  const Tracks& bookmarks() const { return _bookmarks; }

  // Read the user's records anew and notify. Of overlapping reads the one
  // started last is kept, so a read for an earlier user never lands late.
  QCoro::Task<void> updateHistory();
  QCoro::Task<void> updateBookmark();

  bool lessonHistoryExists(qint64 lessonId) const;
  // Those of `lessonIds`, in their order, that have a history record.
  std::vector<qint64> lessonsHistoryExists(const std::vector<qint64>& lessonIds) const;

 private:
  QCoro::Task<void> update(const char* type, Tracks LessonTrackingProvider::*into,
                           int LessonTrackingProvider::*turn);

  LessonTrackingService _service;
  Tracks _tracks;
  Tracks _bookmarks;
  int _historyTurn = 0;
  int _bookmarkTurn = 0;
};

}  // namespace ovk
