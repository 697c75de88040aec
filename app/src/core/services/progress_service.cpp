/*
 * Stores and reads learning progress over HTTP. Each method builds one request, with its ids
 * encoded into the path or query, and passes it to a service helper along with the statuses that
 * count as success. Two reader functions unpack the nested replies, and treat absent data as an
 * empty result, not as an error. No progress is cached here, so each call asks the server again.
 */
#include "core/services/progress_service.h"

#include "core/services/service_support.h"

namespace ovk {

namespace {

// Ids are percent-encoded segments, so none can change the path or query.
QString progressPath(const QString& profileId, const char* rest) {
  return QStringLiteral("/api/progress/profiles/") + http::segment(profileId) + QString::fromLatin1(rest);
}

// A missing "last_activity" is a valid answer. The caller of getLastActivity thus sees three
// outcomes: a failure, a success holding nothing, and a success holding an activity.
std::optional<LastActivity> lastActivityOf(const json::Json& body) {
  const json::Json* activity = json::object(json::requireObject(body, "reply"), "last_activity");
  if (activity == nullptr) return std::nullopt;
  return LastActivity::fromJson(*activity);
}

std::map<QString, double> fractionsOf(const json::Json& body) {
  // Entries that lack an id, a progress object or a number are passed over one by one. Topics a
  // with 0.5, b without progress and a again with 0.75 give just a = 0.75; had the second a
  // carried no number, 0.5 would stay.
  std::map<QString, double> fractions;
  const json::Json* tree = json::object(json::requireObject(body, "reply"), "tree");
  if (tree == nullptr) return fractions;
  const json::Json* topics = json::array(*tree, "topics");
  if (topics == nullptr) return fractions;
  for (const json::Json& topic : *topics) {
    if (!topic.is_object()) continue;
    const std::optional<QString> id = json::textOf(topic, "id");
    const json::Json* progress = json::object(topic, "progress");
    if (!id || progress == nullptr) continue;
    if (const std::optional<double> fraction = json::real(*progress, "fractional_completed"))
      fractions[*id] = *fraction;  // a later topic with the same id wins
  }
  return fractions;
}

}  // namespace

QCoro::Task<ResultError<bool>> ProgressService::savePosition(QString profileId, QString lessonId,
                                                             QString mediaId, double position,
                                                             QString positionUnit,
                                                             std::optional<double> duration,
                                                             bool markCompleted) const {
  json::Json body = json::Json::object();
  body["position"] = position;
  // An unknown duration leaves the key out, so the server can tell it from a duration of zero.
  if (duration) body["duration"] = *duration;
  body["position_unit"] = json::of(positionUnit);
  body["media_id"] = json::of(mediaId);
  if (markCompleted) body["mark_completed"] = true;
  // progressPath encodes the profile id but appends the rest as it stands, so the lesson id needs
  // its own segment call. Ids p1 and l7 give /api/progress/profiles/p1/lessons/l7/position.
  auto request = http::HttpRequest::post(progressPath(profileId, "/lessons/") + http::segment(lessonId) +
                                         QStringLiteral("/position"));
  request.json(body);
  co_return co_await service::fetchStatus(_session, TokenRule::Required, std::move(request),
                                          service::ReplyRule().accepting(200, 201));
}

QCoro::Task<ResultError<std::vector<HistoryEntry>>> ProgressService::getHistory(QString profileId) const {
  co_return co_await service::fetchList<HistoryEntry>(
      _session, TokenRule::Required, http::HttpRequest::get(progressPath(profileId, "/history")), "history",
      &HistoryEntry::fromJson, service::longListRule());
}

// The entry id alone addresses the row, without a profile id. Deleting the same entry twice
// succeeds both times.
QCoro::Task<ResultError<bool>> ProgressService::deleteHistoryEntry(QString entryId) const {
  co_return co_await service::fetchStatus(
      _session, TokenRule::Required,
      http::HttpRequest::del(QStringLiteral("/api/progress/history/") + http::segment(entryId)),
      service::ReplyRule().accepting(200, 204, 404));
}

QCoro::Task<ResultError<std::optional<LastActivity>>> ProgressService::getLastActivity(
    QString profileId) const {
  co_return co_await service::fetch<std::optional<LastActivity>>(
      _session, TokenRule::Required, http::HttpRequest::get(progressPath(profileId, "/last")),
      service::ReplyRule(), &lastActivityOf);
}

// The unit goes to the server as a query value. The topics that come back are taken as they are,
// with no check here that they belong to that unit.
QCoro::Task<ResultError<std::map<QString, double>>> ProgressService::getTopicFractionsForUnit(
    QString profileId, QString unitId) const {
  auto request = http::HttpRequest::get(progressPath(profileId, "/tree"));
  request.query(QStringLiteral("unit_id"), unitId);
  co_return co_await service::fetch<std::map<QString, double>>(
      _session, TokenRule::Required, std::move(request), service::ReplyRule(), &fractionsOf);
}

}  // namespace ovk
