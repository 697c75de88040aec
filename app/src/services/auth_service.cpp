/*
 * Carries out the account calls: sign-in, the token and user refreshes, profile and password
 * changes, sign-up and sign-out. Sign-in and both refreshes note the session generation before
 * their first wait and compare it just before storing, while sign-out raises it before doing
 * anything else, so a late reply is not stored over a finished session. Failed requests and
 * unreadable replies come back as Failed values. Methods that need the storage or cache after a
 * wait work on local copies.
 */
#include "services/auth_service.h"

#include "platform/clock/clock.h"
#include "platform/http/http_client.h"
#include "services/offline/offline_auth_cache.h"
#include "services/session_generation.h"
#include "services/token_service.h"

namespace ovk {
namespace {

using http::HttpRequest;
using json::Json;

ErrorModel formatFailure(const std::exception& e) {
  return ErrorHelper::failure(Failure::format(QString::fromUtf8(e.what())));
}

// What a call reports when a sign-out came while it ran.
ErrorModel signedOutMeanwhile() { return ErrorHelper(401, std::monostate{}).message(); }

// A missing token and a token without an access token both give an empty string, which
// refreshAuthUser treats as signed out.
QString bearerOf(const std::optional<Token>& token) {
  return token ? token->accessToken.value_or(QString()) : QString();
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
  // The copies live in the coroutine frame, so the rest of the call does not depend on this object
  // surviving the network wait.
  AppStorageService storage = _storage;
  std::shared_ptr<OfflineAuthCache> cache = _cache;
  const quint64 generation = SessionGeneration::current();

  Json body = Json::object();
  // An @ decides the kind of sign-in. With one, the identifier is sent as typed under "email".
  // Without one it is an admission number and needs a school code: "1024 " with " ab12 " is sent
  // as "1024" and "AB12".
  if (identifier.contains(QLatin1Char('@'))) {
    body["email"] = identifier.toStdString();
    body["password"] = password.toStdString();
  } else {
    const QString code = schoolCode.value_or(QString()).trimmed();
    // A code of only spaces is empty after trimming and ends the call here, before any request is
    // sent.
    if (code.isEmpty()) {
      co_return Failed{ErrorModel::titled(
          QStringLiteral("School code required"),
          QStringLiteral("For student admission-number logins we also need the school code your admin shared with you."))};
    }
    body["admission_number"] = identifier.trimmed().toStdString();
    body["school_code"] = code.toUpper().toStdString();
    body["password"] = password.toStdString();
  }

  const auto reply = co_await http::send(HttpRequest::post(QStringLiteral("/api/login")).json(body));
  const auto decoded = reply.expectJson({200});
  if (!decoded.succeeded()) co_return decoded.failed();
  std::optional<User> user;
  std::optional<Token> token;
  // The user is a nested object, while the token fields are read from the top level of the same
  // reply. Either one failing to parse fails the whole sign-in, so nothing is stored from a
  // half-readable reply.
  try {
    const Json& obj = json::requireObject(decoded.value(), "sign-in reply");
    const Json* userJson = json::object(obj, "user");
    if (userJson == nullptr) throw json::ParseError("sign-in reply: no user");
    user = User::fromJson(*userJson);
    token = Token::fromJson(obj, json::fromQDateTime(Clock::current()));
  } catch (const std::exception& e) {
    co_return Failed{formatFailure(e)};
  }

  // Nothing suspends between this check and the start of both writes, so a sign-out on the same
  // thread cannot come between them.
  if (!SessionGeneration::unchanged(generation)) co_return Failed{signedOutMeanwhile()};
  auto userStored = storage.storeAuthUser(*user);
  auto tokenStored = storage.storeToken(*token);
  // Both writes are awaited before either result is judged, so neither is still running when the
  // cleanup below starts its deletions.
  const bool userOk = co_await std::move(userStored);
  const bool tokenOk = co_await std::move(tokenStored);
  if (!userOk || !tokenOk) {
    // Half a session would start the app signed in without a token.
    auto a = storage.deleteToken();
    auto b = storage.deleteAuthUser();
    co_await std::move(a);
    co_await std::move(b);
    co_return Failed{ErrorHelper::failure(Failure::other(QStringLiteral("the session could not be kept in the secure store")))};
  }
  cache->storeLogin(identifier, password, *token, *user);  // runs on; the sign-in does not wait
  co_return Succeed<std::pair<User, Token>>{{*user, *token}};
}

// The top level of the reply is itself the token object. The new token is stored under the same
// key as the one from sign-in, and also handed back to the caller.
QCoro::Task<ResultError<Token>> AuthService::refresh(QString accessToken) {
  AppStorageService storage = _storage;
  const quint64 generation = SessionGeneration::current();
  const auto reply = co_await http::send(HttpRequest::post(QStringLiteral("/api/refresh")).bearer(accessToken));
  const auto decoded = reply.expectJson({200});
  if (!decoded.succeeded()) co_return decoded.failed();
  std::optional<Token> token;
  try {
    token = Token::fromJson(json::requireObject(decoded.value(), "refresh reply"),
                            json::fromQDateTime(Clock::current()));
  } catch (const std::exception& e) {
    co_return Failed{formatFailure(e)};
  }
  if (!SessionGeneration::unchanged(generation)) co_return Failed{signedOutMeanwhile()};
  co_await storage.storeToken(*token);
  co_return Succeed<Token>{*token};
}

QCoro::Task<ResultError<User>> AuthService::refreshAuthUser() {
  AppStorageService storage = _storage;
  // Read before the token lookup, because that lookup can suspend too; read after it, a sign-out
  // during the lookup would go unnoticed.
  const quint64 generation = SessionGeneration::current();
  TokenService tokens;
  const std::optional<Token> token = co_await tokens.token();
  const QString bearer = bearerOf(token);
  // Without a bearer the server could only refuse, so the call answers 401 itself and sends
  // nothing.
  if (bearer.isEmpty()) co_return Failed{ErrorHelper(401, std::monostate{}).message()};

  const auto reply = co_await http::send(HttpRequest::get(QStringLiteral("/api/auth/me-full")).bearer(bearer));
  const auto decoded = reply.expectJson({200});
  if (!decoded.succeeded()) co_return decoded.failed();
  const Json& body = decoded.value();
  // Checked by hand so that a reply without a user object gets its own message; a user object that
  // is there but cannot be read becomes a format failure below.
  if (!body.is_object() || !body.contains("user") || !body["user"].is_object()) {
    co_return Failed{ErrorHelper(std::nullopt, QStringLiteral("Malformed /me response")).message()};
  }
  std::optional<User> user;
  try {
    user = User::fromJson(body["user"]);
  } catch (const std::exception& e) {
    co_return Failed{formatFailure(e)};
  }
  if (!SessionGeneration::unchanged(generation)) co_return Failed{signedOutMeanwhile()};
  co_await storage.storeAuthUser(*user);
  co_return Succeed<User>{*user};
}

QCoro::Task<ResultError<bool>> AuthService::updateProfile(QString body) {
  auto parsed = Json::parse(body.toStdString(), nullptr, false);
  // Renames "email_address" to "email" unless the body already has an "email":
  // {"email_address":"x","name":"B"} is sent as {"name":"B","email":"x"}. A body that is not a
  // JSON object goes out unchanged.
  if (!parsed.is_discarded() && parsed.is_object() && parsed.contains("email_address") && !parsed.contains("email")) {
    // Copied out first, because erase destroys the value.
    Json email = parsed["email_address"];
    parsed.erase("email_address");
    parsed["email"] = std::move(email);
    body = QString::fromStdString(parsed.dump());
  }
  TokenService tokens;
  const QString bearer = bearerOf(co_await tokens.token());
  const auto reply = co_await http::send(
      HttpRequest::patch(QStringLiteral("/api/auth/me")).bearer(bearer).body(body.toUtf8()));
  const auto status = reply.expectStatus({200});
  if (!status.succeeded()) co_return status.failed();
  co_return Succeed<bool>{true};
}

// Uses the token the caller passes in, not the stored one, so it also works for a token that was
// never saved.
QCoro::Task<ResultError<bool>> AuthService::resetPassword(QString body, std::optional<Token> token) {
  const auto reply = co_await http::send(
      HttpRequest::post(QStringLiteral("/api/users/change-password")).bearer(bearerOf(token)).body(body.toUtf8()));
  const auto status = reply.expectStatus({200});
  if (!status.succeeded()) co_return status.failed();
  co_return Succeed<bool>{true};
}

QCoro::Task<ResultError<std::optional<QString>>> AuthService::signUp(QString form, QString accountType) {
  const QString type = accountType.toLower();
  // Compared in lower case, so "School" and "GROUP" also take the school path; any other type
  // registers a single user.
  const bool school = type == QLatin1String("school") || type == QLatin1String("group");
  const auto fields = Json::parse(form.toStdString(), nullptr, false);
  // Checked before the fields are used, so a form that is not an object fails without a request.
  if (fields.is_discarded() || !fields.is_object()) {
    co_return Failed{ErrorHelper::failure(Failure::format(QStringLiteral("sign-up form is not a JSON object")))};
  }
  Json body;
  if (school) {
    // A school form is forwarded whole, with its "type" overwritten. The other branch picks six
    // fields by name, so anything else in the form is dropped.
    body = fields;
    body["type"] = type.toStdString();
  } else {
    body = Json::object();
    // Fields the form lacks are sent as JSON null, not left out. A form with only "first_name" and
    // "phone" sends the phone under "phone_number" and null for the other four.
    body["first_name"] = valueOr(fields, "first_name");
    body["last_name"] = valueOr(fields, "last_name");
    body["email"] = valueOr(fields, "email");
    body["password"] = valueOr(fields, "password");
    body["phone_number"] = valueOr(fields, "phone_number", "phone");
    body["country_code"] = valueOr(fields, "country_code", "country");
  }
  const QString path = school ? QStringLiteral("/api/create-school") : QStringLiteral("/api/auth/register");
  const auto reply = co_await http::send(HttpRequest::post(path).json(body).timeout(signUpTimeLimit));
  const auto status = reply.expectStatus({200, 201});
  if (!status.succeeded()) co_return status.failed();

  // The account exists once the status is accepted, so a body that is not JSON or lists no
  // profiles still counts as success, just without an id. Only the first profile is looked at.
  std::optional<QString> profileId;
  const auto decoded = reply.response().json();
  if (decoded.succeeded()) {
    const Json& obj = decoded.value();
    if (obj.is_object() && obj.contains("profiles") && obj["profiles"].is_array() && !obj["profiles"].empty() &&
        obj["profiles"][0].is_object()) {
      profileId = json::textOf(obj["profiles"][0], "id");
    }
  }
  co_return Succeed<std::optional<QString>>{profileId};
}

QCoro::Task<bool> AuthService::logout() {
  // First of all, so nothing still under way writes the session back.
  SessionGeneration::bump();
  AppStorageService storage = _storage;
  std::shared_ptr<OfflineAuthCache> cache = _cache;
  // Read before the deletions below, since the server call at the end still needs it.
  const std::optional<Token> token = co_await storage.token();
  // The user is deleted even when deleting the token fails; the failure only shows in the returned
  // flag.
  const bool tokenGone = co_await storage.deleteToken();
  const bool userGone = co_await storage.deleteAuthUser();
  co_await cache->clear();
  if (token) {
    // Not awaited: the server's answer changes nothing here.
    http::send(HttpRequest::post(QStringLiteral("/api/logout")).bearer(bearerOf(token)));
  }
  // Reports the two secure-store deletions only; the cache clearing and the server call do not
  // affect it.
  co_return tokenGone && userGone;
}

}  // namespace ovk
