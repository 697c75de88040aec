/*
 * Signs users in and out, refreshes the token and the user, and sends profile, password and
 * sign-up requests. Replies are turned into records by small parsing functions handed to the fetch
 * helper, and the session is kept through the storage service. Calls that write a session note the
 * session generation before their request and compare it afterwards; logout raises it first, so a
 * reply that arrives after a sign-out is reported as signed out instead of being stored. Services
 * are copied into locals, so a running call does not need this object to stay alive.
 */
#include "core/services/auth_service.h"

#include "core/constants/api_constants.h"
#include "core/platform/clock/clock.h"
#include "core/services/offline/offline_auth_cache.h"
#include "core/services/service_support.h"
#include "core/services/session_generation.h"

namespace ovk {
namespace {

using http::HttpRequest;
using json::Json;

// A call that a sign-out overtook reports what a signed-out call does.
Failed signedOutMeanwhile() { return unauthenticated(); }

// A missing token, or one without an access token, gives an empty string, so callers need no check
// of their own.
QString bearerOf(const std::optional<Token>& token) {
  return token ? token->accessToken.value_or(QString()) : QString();
}

// Throws a ParseError when the body is not an object or has no "user" object, so a sign-in never
// yields a token without its user.
std::pair<User, Token> signInOf(const Json& body) {
  const Json& obj = json::requireObject(body, "sign-in reply");
  const Json* user = json::object(obj, "user");
  if (user == nullptr) throw json::ParseError("sign-in reply: no user");
  return {User::fromSessionReply(*user), Token::fromSessionReply(obj, json::fromQDateTime(Clock::current()))};
}

// A refused refresh keeps its 401, whatever the body: it tells an ended session.
service::ReplyRule refreshRule() {
  service::ReplyRule rule = service::statusModelRule();
  rule.keepsCode = {401};
  rule.checksSession = false;
  return rule;
}

Token refreshedTokenOf(const Json& body) {
  return Token::fromSessionReply(json::requireObject(body, "refresh reply"),
                                 json::fromQDateTime(Clock::current()));
}

// A reply of the wrong shape becomes a returned failure here, not an exception. The type checks
// come before each access, in this order, because indexing a const Json by a missing key is not
// allowed.
ResultError<User> currentUserOf(const Json& body) {
  if (!body.is_object() || !body.contains("user") || !body["user"].is_object()) {
    return Failed{ErrorHelper(std::nullopt, QStringLiteral("Malformed /me response")).message()};
  }
  return Succeed<User>{User::fromSessionReply(body["user"])};
}

// The new profile's id, when the reply names one; a body of any other shape
// (or none) names none.
std::optional<QString> profileIdOf(const Json& obj) {
  // Each test protects the next, so an empty array never reaches index 0. With several profiles
  // only the first one's id is taken.
  if (obj.is_object() && obj.contains("profiles") && obj["profiles"].is_array() && !obj["profiles"].empty() &&
      obj["profiles"][0].is_object()) {
    return json::textOf(obj["profiles"][0], "id");
  }
  return std::nullopt;
}

// Both 200 and 201 count as success, and the body may be missing; the sign-up then succeeds
// without a profile id.
service::ReplyRule signUpRule() {
  service::ReplyRule rule = service::statusModelRule().accepting(200, 201);
  rule.bodyOptional = true;
  return rule;
}

// The value under `key`, else under `fallback` when absent or null; else null.
Json valueOr(const Json& obj, const char* key, const char* fallback = nullptr) {
  if (const Json* v = json::find(obj, key)) return *v;
  if (fallback != nullptr) {
    if (const Json* v = json::find(obj, fallback)) return *v;
  }
  return nullptr;
}

}  // namespace

AuthService::AuthService() : AuthService(AppStorageService(), OfflineAuthCache::instance()) {}

AuthService::AuthService(AppStorageService storage, std::shared_ptr<OfflineAuthCache> cache)
    : _storage(storage), _cache(std::move(cache)) {}

QCoro::Task<ResultError<std::pair<User, Token>>> AuthService::loginWithUsernameAndPassword(
    QString identifier, QString password, std::optional<QString> schoolCode) {
  AppStorageService storage = _storage;
  std::shared_ptr<OfflineAuthCache> cache = _cache;
  // Taken before anything is awaited. Read after the reply, it would already include a sign-out
  // that happened during the request and the comparison below could not notice it.
  const quint64 generation = SessionGeneration::current();

  Json body = Json::object();
  // An "@" alone decides the kind of login. Without one, identifier " A12 " and school code " ab3
  // " are sent as "A12" and "AB3", while the email and the password go out exactly as typed.
  if (identifier.contains(QLatin1Char('@'))) {
    body["email"] = identifier.toStdString();
    body["password"] = password.toStdString();
  } else {
    const QString code = schoolCode.value_or(QString()).trimmed();
    // Ends the call before any request is made, also when the code consists only of spaces.
    if (code.isEmpty()) {
      co_return Failed{ErrorModel::titled(QStringLiteral("School code required"),
                                          QStringLiteral("For student admission-number logins we also need "
                                                         "the school code your admin shared with you."))};
    }
    body["admission_number"] = identifier.trimmed().toStdString();
    body["school_code"] = code.toUpper().toStdString();
    body["password"] = password.toStdString();
  }

  auto request = HttpRequest::post(QStringLiteral("/api/login"));
  request.json(body);
  const ResultError<std::pair<User, Token>> signedIn = co_await service::fetch<std::pair<User, Token>>(
      std::move(request), service::statusModelRule(), &signInOf);
  if (!signedIn.succeeded()) co_return signedIn.failed();
  const std::optional<User> user = signedIn.value().first;
  const std::optional<Token> token = signedIn.value().second;

  // Nothing is awaited between this check and the start of both writes, so a sign-out on this
  // thread cannot slip in between.
  if (!SessionGeneration::unchanged(generation)) co_return signedOutMeanwhile();
  auto userStored = storage.storeAuthUser(*user);
  auto tokenStored = storage.storeToken(*token);
  // Both results are awaited before either is judged, so neither write is still running when the
  // cleanup below starts.
  const bool userOk = co_await std::move(userStored);
  const bool tokenOk = co_await std::move(tokenStored);
  if (!userOk || !tokenOk) {
    // Half a session would start the app signed in without a token.
    auto a = storage.deleteToken();
    auto b = storage.deleteAuthUser();
    co_await std::move(a);
    co_await std::move(b);
    co_return Failed{ErrorHelper::failure(
        Failure::other(QStringLiteral("the session could not be kept in the secure store")))};
  }
  // Reached only when both entries were stored, so a sign-in that failed to keep its session
  // leaves nothing in the offline cache.
  cache->storeLogin(identifier, password, *token, *user);  // runs on; the sign-in does not wait
  co_return Succeed<std::pair<User, Token>>{{*user, *token}};
}

QCoro::Task<ResultError<Token>> AuthService::refresh(QString accessToken) {
  AppStorageService storage = _storage;
  const quint64 generation = SessionGeneration::current();
  auto request = HttpRequest::post(QStringLiteral("/api/refresh"));
  request.bearer(accessToken);
  const ResultError<Token> token =
      co_await service::fetch<Token>(std::move(request), refreshRule(), &refreshedTokenOf);
  if (!token.succeeded()) co_return token.failed();
  if (!SessionGeneration::unchanged(generation)) co_return signedOutMeanwhile();
  // Success means that the server issued a token; the outcome of this write is not part of the
  // result.
  co_await storage.storeToken(token.value());
  co_return Succeed<Token>{token.value()};
}

QCoro::Task<ResultError<User>> AuthService::refreshAuthUser() {
  AppStorageService storage = _storage;
  const quint64 generation = SessionGeneration::current();
  const ResultError<User> user = co_await service::fetch<User>(
      SessionAccess::standard(), TokenRule::Required, HttpRequest::get(QStringLiteral("/api/auth/me-full")),
      service::statusModelRule(), &currentUserOf);
  if (!user.succeeded()) co_return user.failed();
  // Checked after the reply and before the write, since logout deletes the user entry and a late
  // profile would put it back.
  if (!SessionGeneration::unchanged(generation)) co_return signedOutMeanwhile();
  co_await storage.storeAuthUser(user.value());
  co_return Succeed<User>{user.value()};
}

QCoro::Task<ResultError<bool>> AuthService::updateProfile(QString body) {
  auto parsed = Json::parse(body.toStdString(), nullptr, false);
  // Renames "email_address" to "email": {"email_address":"a"} is sent as {"email":"a"}. If "email"
  // is already there, or the text is not a JSON object, the body goes out unchanged.
  if (!parsed.is_discarded() && parsed.is_object() && parsed.contains("email_address") &&
      !parsed.contains("email")) {
    Json email = parsed["email_address"];
    parsed.erase("email_address");
    parsed["email"] = std::move(email);
    body = QString::fromStdString(parsed.dump());
  }
  co_return co_await service::fetchStatus(
      SessionAccess::standard(), TokenRule::AsIs,
      HttpRequest::patch(QStringLiteral("/api/auth/me")).body(body.toUtf8()), service::statusModelRule());
}

// Uses the token the caller passes in instead of reading the stored one.
QCoro::Task<ResultError<bool>> AuthService::resetPassword(QString body, std::optional<Token> token) {
  co_return co_await service::fetchStatus(HttpRequest::post(QStringLiteral("/api/users/change-password"))
                                              .bearer(bearerOf(token))
                                              .body(body.toUtf8()),
                                          service::statusModelRule());
}

QCoro::Task<ResultError<std::optional<QString>>> AuthService::signUp(QString form, QString accountType) {
  const QString type = accountType.toLower();
  // The comparison is made in lower case, so "School" and "GROUP" also take the school path; any
  // other type registers a single user.
  const bool school = type == QLatin1String("school") || type == QLatin1String("group");
  const auto fields = Json::parse(form.toStdString(), nullptr, false);
  if (fields.is_discarded() || !fields.is_object()) {
    co_return Failed{
        ErrorHelper::failure(Failure::format(QStringLiteral("sign-up form is not a JSON object")))};
  }
  Json body;
  if (school) {
    // The school form is passed on whole, with "type" set or overwritten in lower case.
    body = fields;
    body["type"] = type.toStdString();
  } else {
    // Built from six named fields, so anything else in the form is dropped and a missing field is
    // sent as null. A form with only "phone" fills "phone_number" from it.
    body = Json::object();
    body["first_name"] = valueOr(fields, "first_name");
    body["last_name"] = valueOr(fields, "last_name");
    body["email"] = valueOr(fields, "email");
    body["password"] = valueOr(fields, "password");
    body["phone_number"] = valueOr(fields, "phone_number", "phone");
    body["country_code"] = valueOr(fields, "country_code", "country");
  }
  const QString path = school ? QStringLiteral("/api/create-school") : QStringLiteral("/api/auth/register");
  auto request = HttpRequest::post(path);
  request.json(body).timeout(signUpTimeLimit);
  co_return co_await service::fetch<std::optional<QString>>(std::move(request), signUpRule(), &profileIdOf);
}

QCoro::Task<bool> AuthService::logout() {
  // First of all, so nothing still under way writes the session back.
  SessionGeneration::bump();
  AppStorageService storage = _storage;
  std::shared_ptr<OfflineAuthCache> cache = _cache;
  // Read before the deletes, because the request to the server at the end still needs it.
  const std::optional<Token> token = co_await storage.token();
  const bool tokenGone = co_await storage.deleteToken();
  const bool userGone = co_await storage.deleteAuthUser();
  co_await cache->clear();
  if (token) {
    // Not awaited: the server's answer changes nothing here.
    http::send(HttpRequest::post(QStringLiteral("/api/logout"))
                   .origin(ApiConstants::baseUrl())
                   .bearer(bearerOf(token)));
  }
  // True only if both entries were deleted; the server request has no influence on it.
  const bool removed = tokenGone && userGone;
  co_return removed;
}

}  // namespace ovk
