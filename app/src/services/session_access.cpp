/*
 * Supplies the session functions that services call, and finds the school id of the signed-in
 * user. The school id comes from the stored user first and from the server only when that one has
 * none.
 */
#include "services/session_access.h"

#include "models/school.h"
#include "services/auth_service.h"
#include "services/token_service.h"
#include "shared/helpers/error_helper.h"

namespace ovk {

namespace {

// The coroutines hold their service, which a caller may drop during a wait.
QCoro::Task<std::optional<Token>> tokenOf(std::shared_ptr<TokenService> tokens) { co_return co_await tokens->token(); }

QCoro::Task<std::optional<User>> userOf(std::shared_ptr<TokenService> tokens) { co_return co_await tokens->authUser(); }

// The reason of a failed refresh is dropped here; callers see only that there is no user.
QCoro::Task<std::optional<User>> freshUserOf(std::shared_ptr<AuthService> auth) {
  ResultError<User> fresh = co_await auth->refreshAuthUser();
  if (!fresh) co_return std::nullopt;
  co_return std::move(fresh).value();
}

}  // namespace

SessionAccess SessionAccess::standard() {
  auto tokens = std::make_shared<TokenService>();
  auto auth = std::make_shared<AuthService>();
  SessionAccess session;
  // The lambda only starts a named coroutine, which takes the pointer as a parameter. Were the
  // lambda itself a coroutine, its capture would live in the std::function and could vanish during
  // a wait.
  session.token = [tokens] { return tokenOf(tokens); };
  session.authUser = [tokens] { return userOf(tokens); };
  session.refreshAuthUser = [auth] { return freshUserOf(auth); };
  return session;
}

std::optional<QString> usableAccessToken(const std::optional<Token>& token) {
  if (!token || !token->accessToken || token->accessToken->isEmpty()) return std::nullopt;
  return token->accessToken;
}

std::optional<QString> schoolIdOf(const User& user) {
  if (!user.school) return std::nullopt;
  const QString id = user.school->id.toText();
  if (id.isEmpty() || id == QLatin1String("null")) return std::nullopt;
  return id;
}

QCoro::Task<std::optional<QString>> resolveSchoolId(SessionAccess session, User user) {
  if (auto id = schoolIdOf(user)) co_return id;
  const std::optional<User> fresh = co_await session.refreshAuthUser();
  if (!fresh) co_return std::nullopt;
  // A fresh user still without a usable id gives nothing; there is no second refresh.
  co_return schoolIdOf(*fresh);
}

ErrorModel noSchoolError() {
  return ErrorHelper(std::nullopt, QStringLiteral("No school is associated with this account. Sign out and back in "
                                                  "to refresh your session."))
      .message();
}

}  // namespace ovk
