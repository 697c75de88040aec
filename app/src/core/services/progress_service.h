#pragma once

#include "core/errors/result_error.h"
#include "core/models/history_entry.h"
#include "core/models/last_activity.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovk {

// A learner profile's progress on the server: playback positions, history,
// last activity and the completed share of each topic. Every operation needs
// the session's token: without one it fails with 401 and sends nothing.
class ProgressService final {
 public:
  ProgressService() = default;
  Q_DISABLE_COPY_MOVE(ProgressService)
  // "mark_completed" goes out only when `markCompleted` is set, never as false.
  QCoro::Task<ResultError<bool>> savePosition(QString profileId, QString lessonId, QString mediaId,
                                              double position, QString positionUnit,
                                              std::optional<double> duration = std::nullopt,
                                              bool markCompleted = false) const;
  QCoro::Task<ResultError<std::vector<HistoryEntry>>> getHistory(QString profileId) const;
  // A row that is already gone (404) counts as deleted.
  QCoro::Task<ResultError<bool>> deleteHistoryEntry(QString entryId) const;
  // Nothing when the server reports no last activity.
  QCoro::Task<ResultError<std::optional<LastActivity>>> getLastActivity(QString profileId) const;
  // Topic id to the completed fraction; topics without progress are left out.
  QCoro::Task<ResultError<std::map<QString, double>>> getTopicFractionsForUnit(QString profileId,
                                                                               QString unitId) const;

 private:
  SessionAccess _session = SessionAccess::standard();
};

}  // namespace ovk
