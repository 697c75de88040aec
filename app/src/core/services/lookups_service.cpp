/*
 * Reads the catalogue lists, with one GET request per call and a decoder for the records under the
 * key that call names. The requests pass through getList, which treats the token as optional. Ids
 * chain the calls together: an education track leads to certifications, then programs, levels,
 * units and topics, each step filtered by an id from an earlier list. Nothing is stored between
 * calls, so callers hold on to the ids they need.
 */
#include "core/services/lookups_service.h"

#include "core/services/service_support.h"

namespace ovk {

namespace {

// One catalogue list; a token that cannot be read leaves the bearer out.
template <typename T, typename Record>
QCoro::Task<ResultError<std::vector<T>>> getList(SessionAccess session, http::HttpRequest request,
                                                 std::string_view key, Record fromJson,
                                                 service::ReplyRule rule = service::ReplyRule()) {
  // Returns the helper's task directly instead of being a coroutine itself. The key is a view that
  // owns no text; the callers here pass string literals, which outlive the request.
  return service::fetchList<T>(std::move(session), TokenRule::IfAny, std::move(request), key, fromJson,
                               std::move(rule));
}

// Builds a GET request with one filter. The path and key are read as Latin-1, so they have to be
// plain literals; the caller's value is added as a query argument and is not joined to the path.
http::HttpRequest lookup(const char* path, const char* key, const QString& value) {
  auto request = http::HttpRequest::get(QString::fromLatin1(path));
  request.query(QString::fromLatin1(key), value);
  return request;
}

}  // namespace

QCoro::Task<ResultError<std::vector<EducationTrack>>> LookupsService::getEducationTracks() const {
  // Takes no filter, so this list can be read before any id is known.
  co_return co_await getList<EducationTrack>(
      _session, http::HttpRequest::get(QStringLiteral("/api/lookups/education-tracks")), "education_tracks",
      &EducationTrack::fromJson);
}

QCoro::Task<ResultError<std::vector<Certification>>> LookupsService::getCertifications(
    QString educationTrackId) const {
  co_return co_await getList<Certification>(
      _session, lookup("/api/lookups/certifications", "education_track_id", educationTrackId),
      "certifications", &Certification::fromJson);
}

QCoro::Task<ResultError<std::vector<ProgramOption>>> LookupsService::getPrograms(
    QString certificationId) const {
  co_return co_await getList<ProgramOption>(
      _session, lookup("/api/lookups/programs", "certification_id", certificationId), "programs",
      &ProgramOption::fromJson);
}

QCoro::Task<ResultError<std::vector<ProgramLevel>>> LookupsService::getProgramLevels(
    QString programId) const {
  co_return co_await getList<ProgramLevel>(_session,
                                           lookup("/api/lookups/program-levels", "program_id", programId),
                                           "program_levels", &ProgramLevel::fromJson);
}

QCoro::Task<ResultError<std::vector<ProgramLevel>>> LookupsService::getProgramLevelsByCertification(
    QString certificationCode) const {
  // Same route and reply key as getProgramLevels, but filtered by the certification's code, not by
  // a program id. Passing an id here would put it under the wrong query argument.
  co_return co_await getList<ProgramLevel>(
      _session, lookup("/api/lookups/program-levels", "certification_code", certificationCode),
      "program_levels", &ProgramLevel::fromJson);
}

QCoro::Task<ResultError<std::vector<Unit>>> LookupsService::getUnits(QString programId) const {
  co_return co_await getList<Unit>(_session, lookup("/api/lookups/units", "program_id", programId), "units",
                                   &Unit::fromJson);
}

QCoro::Task<ResultError<std::vector<Unit>>> LookupsService::getUnitsByLevel(QString programLevelId) const {
  // Shares its route with getUnits and narrows by level instead of by program; the argument's name
  // is what tells the two requests apart.
  co_return co_await getList<Unit>(_session, lookup("/api/lookups/units", "program_level_id", programLevelId),
                                   "units", &Unit::fromJson);
}

QCoro::Task<ResultError<std::vector<catalogue::Topic>>> LookupsService::getTopics(QString unitId) const {
  co_return co_await getList<catalogue::Topic>(_session, lookup("/api/lookups/topics", "unit_id", unitId),
                                               "topics", &catalogue::Topic::fromJson);
}

QCoro::Task<ResultError<std::vector<SubscriptionPlanLookup>>> LookupsService::getPricesForProgram(
    QString certificationCode, QString educationTrackCode, QString programCode) const {
  auto request = http::HttpRequest::get(QStringLiteral("/api/payment-schedules/prices"));
  // The three codes are plain strings, so swapping them at a call compiles without complaint: the
  // signature takes the certification first, while the query starts with the education track. The
  // subscription type is fixed, so this method asks for individual prices only.
  request.query(QStringLiteral("education_track_code"), educationTrackCode)
      .query(QStringLiteral("certification_code"), certificationCode)
      .query(QStringLiteral("program_code"), programCode)
      .query(QStringLiteral("subscription_type"), QStringLiteral("individual"));
  co_return co_await getList<SubscriptionPlanLookup>(_session, std::move(request), "prices",
                                                     &SubscriptionPlanLookup::fromJson);
}

QCoro::Task<ResultError<std::vector<catalogue::Topic>>> LookupsService::getUnitTopicsWithProgress(
    QString profileId, QString unitId) const {
  // The unit id is part of the path, so it is encoded as one segment: "a/b" becomes "a%2Fb" and
  // the route keeps its depth.
  auto request = http::HttpRequest::get(QStringLiteral("/api/curriculum/units/") + http::segment(unitId) +
                                        QStringLiteral("/topics"));
  // The profile goes into the query, since it selects whose progress is asked for while the path
  // names the unit.
  request.query(QStringLiteral("profile_id"), profileId);
  // Passes longListRule explicitly; leaving it out would fall back to getList's default rule.
  co_return co_await getList<catalogue::Topic>(_session, std::move(request), "topics",
                                               &catalogue::Topic::fromJson, service::longListRule());
}

QCoro::Task<ResultError<std::vector<catalogue::Lesson>>> LookupsService::getTopicLessons(
    QString topicId) const {
  // The lessons of a topic use the long list rule as well, with the topic id encoded as a path
  // segment.
  co_return co_await getList<catalogue::Lesson>(
      _session,
      http::HttpRequest::get(QStringLiteral("/api/curriculum/topics/") + http::segment(topicId) +
                             QStringLiteral("/lessons")),
      "lessons", &catalogue::Lesson::fromJson, service::longListRule());
}

QCoro::Task<ResultError<std::vector<LessonNote>>> LookupsService::getLessonNotes(QString lessonId) const {
  // Notes keep the default reply rule, unlike the two curriculum lists above.
  co_return co_await getList<LessonNote>(
      _session,
      http::HttpRequest::get(QStringLiteral("/api/curriculum/lessons/") + http::segment(lessonId) +
                             QStringLiteral("/notes")),
      "notes", &LessonNote::fromJson);
}

}  // namespace ovk
