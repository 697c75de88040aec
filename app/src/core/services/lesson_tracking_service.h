#pragma once

#include "core/errors/result_error.h"
#include "core/platform/connectivity/connectivity_source.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovk {

struct LessonTracking;

// Each user's lesson history and bookmarks for the legacy lesson flow: written
// at once to the box "lessonTracking" on this machine, and brought in line
// with the server's copy by a single request (syncLessonTracking).
class LessonTrackingService final {
 public:
  static constexpr const char* kHistory = "history";
  static constexpr const char* kBookmark = "bookmark";

  // The machine's current connection kinds; nothing when they cannot be read.
  using Connections = std::function<std::optional<QList<ConnectionKind>>()>;

  explicit LessonTrackingService(SessionAccess session = SessionAccess::standard(),
                                 Connections connections = {});

  // One record per lesson, user and type: a new one, or the existing one
  // stamped now and no longer marked deleted. Completes once stored.
  QCoro::Task<void> addLessonTrack(qint64 lessonId, QString type) const;
  // The user's records of that type not marked deleted, in box order.
  QCoro::Task<std::vector<std::shared_ptr<LessonTracking>>> getLessonTracksByType(QString type) const;

  // Sends the user's records and puts the server's list in their place.
  // Syncs run one after another in the whole process. Only the records sent
  // are replaced: one added or changed while the request was out stays, and
  // the server's entry for the same lesson and type is not added beside it.
  // A reply that cannot be read in full changes nothing.
  QCoro::Task<ResultError<bool>> syncLessonTracking() const;

 private:
  SessionAccess _session;
  Connections _connections;
};

}  // namespace ovk
