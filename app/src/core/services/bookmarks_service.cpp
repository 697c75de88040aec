/*
 * Sends one HTTP request per bookmark operation, on a path built from the profile and lesson ids,
 * with the session's token required. The check decodes a flag from the reply body, the two changes
 * go by the status code alone, and the listing decodes the records under "bookmarks". Nothing is
 * cached here, so a change shows up only when the caller asks the server again.
 */
#include "core/services/bookmarks_service.h"

#include "core/services/service_support.h"

namespace ovk {

namespace {

// Ids are percent-encoded segments, so none can change the path or query.
QString bookmarkPath(const QString& profileId, const QString& lessonId) {
  return QStringLiteral("/api/bookmarks/profiles/") + http::segment(profileId) + QStringLiteral("/lessons/") +
         http::segment(lessonId);
}

// Only the JSON true counts: a missing key, false or "true" as text are false.
bool bookmarkedOf(const json::Json& body) {
  const json::Json* v = json::find(json::requireObject(body, "reply"), "bookmarked");
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

}  // namespace

QCoro::Task<ResultError<bool>> BookmarksService::isBookmarked(QString lessonId, QString profileId) const {
  co_return co_await service::fetch<bool>(_session, TokenRule::Required,
                                          http::HttpRequest::get(bookmarkPath(profileId, lessonId)),
                                          service::ReplyRule(), &bookmarkedOf);
}

QCoro::Task<ResultError<bool>> BookmarksService::add(QString lessonId, QString profileId) const {
  // A 201 counts like a 200, so the call succeeds whether or not the server reports a newly
  // created bookmark.
  co_return co_await service::fetchStatus(_session, TokenRule::Required,
                                          http::HttpRequest::post(bookmarkPath(profileId, lessonId)),
                                          service::ReplyRule().accepting(200, 201));
}

QCoro::Task<ResultError<bool>> BookmarksService::remove(QString lessonId, QString profileId) const {
  // Accepts 204 as well, since a delete may be answered without a body; no decoder is passed that
  // would need one.
  co_return co_await service::fetchStatus(_session, TokenRule::Required,
                                          http::HttpRequest::del(bookmarkPath(profileId, lessonId)),
                                          service::ReplyRule().accepting(200, 204, 404));
}

QCoro::Task<ResultError<std::vector<BookmarkEntry>>> BookmarksService::listForProfile(
    QString profileId) const {
  // Uses longListRule in place of the default ReplyRule the other calls start from.
  co_return co_await service::fetchList<BookmarkEntry>(
      _session, TokenRule::Required,
      http::HttpRequest::get(QStringLiteral("/api/bookmarks/profiles/") + http::segment(profileId)),
      "bookmarks", &BookmarkEntry::fromJson, service::longListRule());
}

}  // namespace ovk
