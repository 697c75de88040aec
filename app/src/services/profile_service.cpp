/*
 * Manages learner profiles on the server: listing and creating them, selecting one, handling its
 * PIN and setting its qualifications. Each method gets a token first and stops with an
 * unauthenticated result when there is none, then builds a JSON body where one is needed and sends
 * it. Small readers pull the one wanted value out of a reply. Those for text return an empty
 * string when it is missing, and the calling method turns that into a failure.
 */
#include "services/profile_service.h"

#include "models/nested_object.h"
#include "services/service_support.h"

namespace ovk {

namespace {

// Ids are percent-encoded segments, so none can change the path or query.
QString profilePath(const QString& profileId, const char* rest) {
  // The rest is appended without encoding, so it must be a fixed path part that starts with a
  // slash: "p1" and "/pin" give /api/profiles/p1/pin.
  return QStringLiteral("/api/profiles/") + http::segment(profileId) + QString::fromLatin1(rest);
}

Failed missingInReply(const char* what) {
  return Failed{ErrorHelper(std::nullopt, QString::fromLatin1(what)).message()};
}

ProfileSummary createdProfileOf(const json::Json& body) {
  // A reply without a "profile" is not refused here; ProfileSummary::fromJson gets an empty object
  // and decides.
  return ProfileSummary::fromJson(json::objectOrEmpty(json::requireObject(body, "reply"), "profile"));
}

// The text of "token", empty when it is missing or null.
QString tokenOf(const json::Json& body) { return json::textOr(json::requireObject(body, "reply"), "token"); }

// The qualification for the programme sent, else the first one listed.
QString qualificationIdOf(const json::Json& body, const QString& programCode) {
  const json::Json* list = json::array(json::requireObject(body, "reply"), "qualifications");
  // The empty string stands for no id, and setQualifications reports it as an error.
  if (list == nullptr || list->empty()) return {};
  const json::Json* chosen = nullptr;
  for (const json::Json& item : *list) {
    // With A as id 1 and B as id 2 in the list, asking for B gives 2, and asking for C matches
    // nothing and falls back to 1. Items that are not objects are passed over.
    if (item.is_object() && json::textOr(item, "program_code") == programCode) {
      chosen = &item;
      break;
    }
  }
  // Only the first item can be the fallback; if it is not an object, the result stays empty even
  // when later items are objects.
  if (chosen == nullptr && list->front().is_object()) chosen = &list->front();
  return chosen != nullptr ? json::textOr(*chosen, "id") : QString();
}

}  // namespace

QCoro::Task<ResultError<std::vector<ProfileCard>>> ProfileService::getCards() const {
  std::optional<QString> token;
  // The token lookup itself may throw. Caught here, it becomes a 401 model that keeps the text of
  // the exception in its errors, so the caller gets a result and not an exception.
  try {
    token = co_await service::requiredToken(_tokens);
  } catch (const std::exception& e) {
    ErrorModel model = ErrorMessagesEn::e401();
    model.errors = Failure::other(QString::fromUtf8(e.what()));
    co_return Failed{model};
  }
  if (!token) co_return service::unauthenticated();
  co_return co_await service::fetchList<ProfileCard>(
      http::HttpRequest::get(QStringLiteral("/api/profiles/cards")).bearer(*token), "cards",
      &ProfileCard::fromJson);
}

QCoro::Task<ResultError<ProfileSummary>> ProfileService::createProfile(QString name) const {
  const auto token = co_await service::storedToken(_tokens);
  if (!token) co_return service::unauthenticated();
  json::Json body = json::Json::object();
  body["name"] = json::of(name);
  auto request = http::HttpRequest::post(QStringLiteral("/api/profiles"));
  request.bearer(*token).json(body);
  const std::vector<int> accepted{200, 201};
  co_return co_await service::fetch<ProfileSummary>(std::move(request), accepted, &createdProfileOf);
}

QCoro::Task<ResultError<QString>> ProfileService::selectProfile(QString profileId) const {
  const auto token = co_await service::storedToken(_tokens);
  if (!token) co_return service::unauthenticated();
  json::Json body = json::Json::object();
  body["profile_id"] = json::of(profileId);
  auto request = http::HttpRequest::post(QStringLiteral("/api/profiles/select"));
  request.bearer(*token).json(body);
  const std::vector<int> accepted{200};
  const ResultError<QString> selected =
      co_await service::fetch<QString>(std::move(request), accepted, &tokenOf);
  // An accepted status with no token in the body is turned into a failure, so a successful result
  // always holds a token that is not empty.
  if (selected.succeeded() && selected.value().isEmpty())
    co_return missingInReply("Missing token in response");
  co_return selected;
}

QCoro::Task<ResultError<bool>> ProfileService::setPin(QString pin, QString profileId,
                                                      std::optional<QString> currentPin) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  json::Json body = json::Json::object();
  body["pin"] = json::of(pin);
  // Sent only when there is a current PIN to give, so a first PIN goes out with "pin" alone.
  json::putIfNotEmpty(body, "current_pin", currentPin);
  auto request = http::HttpRequest::post(profilePath(profileId, "/pin"));
  request.bearer(*token).json(body);
  const http::HttpResult result = co_await http::send(std::move(request));
  const auto status = service::acceptStatus(result, {200, 201});
  if (!status.succeeded()) co_return status.failed();
  co_return Succeed<bool>{true};
}

QCoro::Task<ResultError<bool>> ProfileService::verifyPin(QString pin, QString profileId) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  json::Json body = json::Json::object();
  body["pin"] = json::of(pin);
  auto request = http::HttpRequest::post(profilePath(profileId, "/verify-pin"));
  request.bearer(*token).json(body);
  const http::HttpResult result = co_await http::send(std::move(request));
  // The status is examined here and not through acceptStatus, because the error model below may
  // need the raw number.
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  // Only 200 means that the PIN matched; any other status, other 2xx codes included, ends as a
  // failure.
  if (response.status == 200) co_return Succeed<bool>{true};
  ErrorModel model = service::httpError(response);
  // The PIN dialogs tell "no PIN yet" and "too many attempts" by these codes.
  if (response.status == 409 || response.status == 429) model.code = response.status;
  co_return Failed{model};
}

QCoro::Task<ResultError<bool>> ProfileService::removePin(QString currentPin, QString profileId) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  json::Json body = json::Json::object();
  // The current PIN travels in the body of the DELETE request, which keeps it out of the URL.
  body["current_pin"] = json::of(currentPin);
  auto request = http::HttpRequest::del(profilePath(profileId, "/pin"));
  request.bearer(*token).json(body);
  const http::HttpResult result = co_await http::send(std::move(request));
  // Unlike a missing bookmark, a 404 is not accepted here: the removal counts only when the server
  // confirms it with 200 or 204.
  const auto status = service::acceptStatus(result, {200, 204});
  if (!status.succeeded()) co_return status.failed();
  co_return Succeed<bool>{true};
}

QCoro::Task<ResultError<QString>> ProfileService::setQualifications(QString profileId,
                                                                    ProgramOption program) const {
  const auto token = co_await service::requiredToken(_tokens);
  if (!token) co_return service::unauthenticated();
  // An empty code is still sent; only an absent one is left out.
  json::Json body = json::Json::object();
  json::putIfPresent(body, "education_track_code", program.educationTrackCode);
  json::putIfPresent(body, "certification_code", program.certificationCode);
  body["program_code"] = json::of(program.code);
  auto request = http::HttpRequest::post(profilePath(profileId, "/qualifications"));
  request.bearer(*token).json(body);
  // The reader holds its own copy of the code, so it does not depend on the program parameter when
  // it runs after the reply arrives.
  const QString programCode = program.code;
  const auto read = [programCode](const json::Json& reply) { return qualificationIdOf(reply, programCode); };
  const std::vector<int> accepted{200, 201};
  const ResultError<QString> id = co_await service::fetch<QString>(std::move(request), accepted, read);
  // Same rule as in selectProfile: a success without the wanted id becomes a failure, so callers
  // need not test for an empty id. A request that failed already keeps its own error and is
  // returned as it is.
  if (id.succeeded() && id.value().isEmpty())
    co_return missingInReply("Qualification id missing in response");
  co_return id;
}

}  // namespace ovk
