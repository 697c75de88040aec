#pragma once

#include "core/errors/result_error.h"
#include "core/models/bookmark_entry.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

// A learner profile's lesson bookmarks on the server. Every operation needs
// the session's token: without one it fails with 401 and sends nothing.
class BookmarksService final {
 public:
  BookmarksService() = default;
  Q_DISABLE_COPY_MOVE(BookmarksService)
  QCoro::Task<ResultError<bool>> isBookmarked(QString lessonId, QString profileId) const;
  QCoro::Task<ResultError<bool>> add(QString lessonId, QString profileId) const;
  // A bookmark that is already gone (404) counts as removed.
  QCoro::Task<ResultError<bool>> remove(QString lessonId, QString profileId) const;
  QCoro::Task<ResultError<std::vector<BookmarkEntry>>> listForProfile(QString profileId) const;

 private:
  SessionAccess _session = SessionAccess::standard();
};

}  // namespace ovk
