/*
 * Reads and changes the lesson bookmarks of a profile on the server. Every method first asks for a
 * token and, without one, returns the unauthenticated result before any request is sent. The two
 * reads hand a parser to the shared fetch helpers, while adding and removing judge the status
 * alone and ignore the reply body.
 */
#include "services/bookmarks_service.h"

#include "services/service_support.h"

namespace ovk {

namespace {

// Ids are percent-encoded segments, so none can change the path or query.
QString bookmarkPath(const QString& profileId, const QString& lessonId) {
  // Profile "p/1" and lesson "7" give /api/bookmarks/profiles/p%2F1/lessons/7, so the slash in the
  // id does not start a new segment.
  return QStringLiteral("/api/bookmarks/profiles/") + http::segment(profileId) + QStringLiteral("/lessons/") +
         http::segment(lessonId);
}

// Only the JSON true counts: a missing key, false or "true" as text are false.
bool bookmarkedOf(const json::Json& body) {
  const json::Json* v = json::find(json::requireObject(body, "reply"), "bookmarked");
  // The type test has to come before get, which throws on a value that is not a boolean.
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

}  // namespace

QCoro::Task<ResultError<bool>> BookmarksService::isBookmarked(QString lessonId, QString profileId) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  const std::vector<int> accepted{200};
  co_return co_await service::fetch<bool>(
      http::HttpRequest::get(bookmarkPath(profileId, lessonId)).bearer(*token), accepted, &bookmarkedOf);
}

QCoro::Task<ResultError<bool>> BookmarksService::add(QString lessonId, QString profileId) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  auto request = http::HttpRequest::post(bookmarkPath(profileId, lessonId)).bearer(*token);
  const http::HttpResult result = co_await http::send(std::move(request));
  const auto status = service::acceptStatus(result, {200, 201});
  if (!status.succeeded()) co_return status.failed();
  co_return Succeed<bool>{true};
}

QCoro::Task<ResultError<bool>> BookmarksService::remove(QString lessonId, QString profileId) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  const http::HttpResult result =
      co_await http::send(http::HttpRequest::del(bookmarkPath(profileId, lessonId)).bearer(*token));
  // A 404 counts as success because the bookmark is gone either way, so removing one that no
  // longer exists still answers true.
  const auto status = service::acceptStatus(result, {200, 204, 404});
  if (!status.succeeded()) co_return status.failed();
  co_return Succeed<bool>{true};
}

QCoro::Task<ResultError<std::vector<BookmarkEntry>>> BookmarksService::listForProfile(
    QString profileId) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  // Lists the whole profile, so the path stops after the profile id and bookmarkPath does not fit
  // here.
  co_return co_await service::fetchList<BookmarkEntry>(
      http::HttpRequest::get(QStringLiteral("/api/bookmarks/profiles/") + http::segment(profileId))
          .bearer(*token),
      "bookmarks", &BookmarkEntry::fromJson);
}

}  // namespace ovk
