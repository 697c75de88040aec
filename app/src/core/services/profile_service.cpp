/*
 * Calls the server's profile endpoints and turns the replies into cards, a summary, a token, a
 * plain success or an id. Each method builds a request, adds a JSON body where one is needed, and
 * hands it with the session, a token rule and a reply rule to a service helper. A reader function
 * then takes the value out of the reply. The readers in the unnamed namespace settle what a
 * missing value means: an absent token or qualification id makes the whole call fail although the
 * server accepted the request.
 */
#include "core/services/profile_service.h"

#include "core/models/nested_object.h"
#include "core/services/service_support.h"

namespace ovk {

namespace {

// Ids are percent-encoded segments, so none can change the path or query.
QString profilePath(const QString& profileId, const char* rest) {
  return QStringLiteral("/api/profiles/") + http::segment(profileId) + QString::fromLatin1(rest);
}

// The error is given no code: the request was accepted and only the content of the reply falls
// short.
Failed missingInReply(const char* what) {
  return Failed{ErrorHelper(std::nullopt, QString::fromLatin1(what)).message()};
}

// A reply without a "profile" object is not refused here; fromJson is given an empty object
// instead.
ProfileSummary createdProfileOf(const json::Json& body) {
  return ProfileSummary::fromJson(json::objectOrEmpty(json::requireObject(body, "reply"), "profile"));
}

// The text of "token"; a missing, null or empty one fails.
ResultError<QString> tokenInReply(const json::Json& body) {
  const QString token = json::textOr(json::requireObject(body, "reply"), "token");
  if (token.isEmpty()) return missingInReply("Missing token in response");
  return Succeed<QString>{token};
}

// The qualification for the programme sent, else the first one listed.
QString qualificationIdOf(const json::Json& body, const QString& programCode) {
  // With programmes A and B listed, B picks the second entry and C falls back to the first. A
  // match ends the search even if it has no id: the text is then empty and
  // requiredQualificationIdOf fails, without trying the first entry.
  const json::Json* list = json::array(json::requireObject(body, "reply"), "qualifications");
  if (list == nullptr || list->empty()) return {};
  const json::Json* chosen = nullptr;
  for (const json::Json& item : *list) {
    if (item.is_object() && json::textOr(item, "program_code") == programCode) {
      chosen = &item;
      break;
    }
  }
  // The front entry is the sole fallback; if it is not an object, the result is empty even when
  // later entries could be read.
  if (chosen == nullptr && list->front().is_object()) chosen = &list->front();
  return chosen != nullptr ? json::textOr(*chosen, "id") : QString();
}

// The chosen qualification's id; none or an empty one fails.
ResultError<QString> requiredQualificationIdOf(const json::Json& body, const QString& programCode) {
  // One test covers each empty outcome: no list, an empty list, no usable entry, or an entry
  // without an id.
  const QString id = qualificationIdOf(body, programCode);
  if (id.isEmpty()) return missingInReply("Qualification id missing in response");
  return Succeed<QString>{id};
}

// Only the PIN dialogs tell "no PIN yet" and "too many attempts" apart, by these codes.
service::ReplyRule verifyRule() {
  service::ReplyRule rule;
  rule.keepsCode = {409, 429};
  return rule;
}

}  // namespace

// Each item of the "cards" array goes through ProfileCard::fromJson, under longListRule instead of
// the plain reply rule used for single values.
QCoro::Task<ResultError<std::vector<ProfileCard>>> ProfileService::getCards() const {
  co_return co_await service::fetchList<ProfileCard>(
      _session, TokenRule::Required, http::HttpRequest::get(QStringLiteral("/api/profiles/cards")), "cards",
      &ProfileCard::fromJson, service::longListRule());
}

QCoro::Task<ResultError<ProfileSummary>> ProfileService::createProfile(QString name) const {
  json::Json body = json::Json::object();
  body["name"] = json::of(name);
  auto request = http::HttpRequest::post(QStringLiteral("/api/profiles"));
  request.json(body);
  co_return co_await service::fetch<ProfileSummary>(_session, TokenRule::Stored, std::move(request),
                                                    service::ReplyRule().accepting(200, 201),
                                                    &createdProfileOf);
}

// The token is handed back and not stored here, so the session stays as it was until the caller
// acts on it.
QCoro::Task<ResultError<QString>> ProfileService::selectProfile(QString profileId) const {
  json::Json body = json::Json::object();
  body["profile_id"] = json::of(profileId);
  auto request = http::HttpRequest::post(QStringLiteral("/api/profiles/select"));
  request.json(body);
  co_return co_await service::fetch<QString>(_session, TokenRule::Stored, std::move(request),
                                             service::ReplyRule(), &tokenInReply);
}

// Serves a first PIN and a change of PIN alike: without currentPin the body holds "pin" alone. The
// profile id goes into the path, not the body.
QCoro::Task<ResultError<bool>> ProfileService::setPin(QString pin, QString profileId,
                                                      std::optional<QString> currentPin) const {
  json::Json body = json::Json::object();
  body["pin"] = json::of(pin);
  json::putIfNotEmpty(body, "current_pin", currentPin);
  auto request = http::HttpRequest::post(profilePath(profileId, "/pin"));
  request.json(body);
  co_return co_await service::fetchStatus(_session, TokenRule::Required, std::move(request),
                                          service::ReplyRule().accepting(200, 201));
}

// A refused PIN comes back as a failure, so callers tell the cases apart by the error's code and
// not by the bool.
QCoro::Task<ResultError<bool>> ProfileService::verifyPin(QString pin, QString profileId) const {
  json::Json body = json::Json::object();
  body["pin"] = json::of(pin);
  auto request = http::HttpRequest::post(profilePath(profileId, "/verify-pin"));
  request.json(body);
  co_return co_await service::fetchStatus(_session, TokenRule::Required, std::move(request), verifyRule());
}

// The PIN travels in the body of the DELETE and so stays out of the address. A 204, which has no
// body, is accepted beside 200.
QCoro::Task<ResultError<bool>> ProfileService::removePin(QString currentPin, QString profileId) const {
  json::Json body = json::Json::object();
  body["current_pin"] = json::of(currentPin);
  auto request = http::HttpRequest::del(profilePath(profileId, "/pin"));
  request.json(body);
  co_return co_await service::fetchStatus(_session, TokenRule::Required, std::move(request),
                                          service::ReplyRule().accepting(200, 204));
}

QCoro::Task<ResultError<QString>> ProfileService::setQualifications(QString profileId,
                                                                    ProgramOption program) const {
  // The track and certification codes go out whenever the option has them,
  // empty or not; only a missing one is left out of the body.
  json::Json body = json::Json::object();
  json::putIfPresent(body, "education_track_code", program.educationTrackCode);
  json::putIfPresent(body, "certification_code", program.certificationCode);
  body["program_code"] = json::of(program.code);
  auto request = http::HttpRequest::post(profilePath(profileId, "/qualifications"));
  request.json(body);
  // The reader runs when the reply is in, and captures its own copy of the code so as not to
  // depend on program.
  const QString programCode = program.code;
  const auto read = [programCode](const json::Json& reply) {
    return requiredQualificationIdOf(reply, programCode);
  };
  // The id returned is the one the reply lists for the programme just sent. A reply that lists
  // only other programmes still succeeds, with the first one's id.
  co_return co_await service::fetch<QString>(_session, TokenRule::Required, std::move(request),
                                             service::ReplyRule().accepting(200, 201), read);
}

}  // namespace ovk
