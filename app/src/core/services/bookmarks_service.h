#pragma once

#include "core/errors/result_error.h"
#include "core/models/bookmark_entry.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

// Reads and changes which lessons a learner profile has bookmarked; the list
// itself lives on the server. Every operation needs the session's token:
// without one it fails with 401 and sends nothing.
class BookmarksService final {
 public:
  BookmarksService() = default;
  Q_DISABLE_COPY_MOVE(BookmarksService)
  QCoro::Task<ResultError<bool>> isBookmarked(QString lessonId, QString profileId) const;
  QCoro::Task<ResultError<bool>> add(QString lessonId, QString profileId) const;
  // A 404 succeeds as well: a bookmark the server no longer has is removed
  // either way.
  QCoro::Task<ResultError<bool>> remove(QString lessonId, QString profileId) const;
  QCoro::Task<ResultError<std::vector<BookmarkEntry>>> listForProfile(QString profileId) const;

 private:
  SessionAccess _session = SessionAccess::standard();
};

}  // namespace ovk
