/*
 * Turns a SessionAccess, a bundle of three callbacks, into what a call needs before it is sent: a
 * request with its bearer, or an access token paired with a school id. standard() binds the token
 * and stored-user callbacks to one shared TokenService. authorise() reads the token alone and lets
 * the rule choose between sending and a 401, while adminSession() also reads the stored user and
 * turns to refreshAuthUser when that user gives no school id. An exception is caught only around
 * the token read in authorise(); elsewhere it reaches the awaiting caller.
 */
#include "core/services/session_access.h"

#include "core/models/school.h"
#include "core/services/auth_service.h"
#include "core/services/token_service.h"

namespace ovk {

namespace {

// The coroutines hold their service, which a caller may drop during a wait.
QCoro::Task<std::optional<Token>> tokenOf(std::shared_ptr<TokenService> tokens) {
  co_return co_await tokens->token();
}

QCoro::Task<std::optional<User>> userOf(std::shared_ptr<TokenService> tokens) {
  co_return co_await tokens->authUser();
}

QCoro::Task<std::optional<User>> freshUser() {
  // The temporary AuthService lives to the end of this full expression, so it outlasts the wait.
  ResultError<User> fresh = co_await AuthService().refreshAuthUser();
  // The error is dropped here, so adminSession() reports a failed refresh as the no-school
  // failure.
  if (!fresh) co_return std::nullopt;
  co_return std::move(fresh).value();
}

ErrorModel noSchoolError() {
  return ErrorHelper(std::nullopt,
                     QStringLiteral("No school is associated with this account. Sign out and back in "
                                    "to refresh your session."))
      .message();
}

// The school id of `user`; when it has none, of the user fetched anew (once).
QCoro::Task<std::optional<QString>> resolveSchoolId(SessionAccess session, User user) {
  if (auto id = schoolIdOf(user)) co_return id;
  const std::optional<User> fresh = co_await session.refreshAuthUser();
  if (!fresh) co_return std::nullopt;
  co_return schoolIdOf(*fresh);
}

}  // namespace

SessionAccess SessionAccess::standard() {
  auto tokens = std::make_shared<TokenService>();
  SessionAccess session;
  session.token = [tokens] { return tokenOf(tokens); };
  session.authUser = [tokens] { return userOf(tokens); };
  // Made when needed: most calls never fetch the user anew.
  session.refreshAuthUser = [] { return freshUser(); };
  return session;
}

QCoro::Task<ResultError<http::HttpRequest>> authorise(SessionAccess session, TokenRule rule,
                                                      http::HttpRequest request) {
  std::optional<Token> token;
  try {
    token = co_await session.token();
  } catch (const std::exception& e) {
    // A token that cannot be read counts as no token under this rule, so the request goes out
    // without a bearer.
    if (rule == TokenRule::IfAny) co_return Succeed<http::HttpRequest>{std::move(request)};
    ErrorModel model = unauthenticated().error;
    model.errors = Failure::other(QString::fromUtf8(e.what()));
    co_return Failed{model};
  }
  // A missing token and an empty access token both become an empty string here, so Stored has to
  // test `token` itself. For a stored token without an access token, Required gives 401, Stored
  // sends an empty bearer and IfAny sends none.
  const QString access = token ? token->accessToken.value_or(QString()) : QString();
  switch (rule) {
    case TokenRule::Required:
      if (access.isEmpty()) co_return unauthenticated();
      break;
    case TokenRule::Stored:
      if (!token) co_return unauthenticated();
      break;
    case TokenRule::IfAny:
      if (access.isEmpty()) co_return Succeed<http::HttpRequest>{std::move(request)};
      break;
    case TokenRule::AsIs:
      break;
  }
  request.bearer(access);
  co_return Succeed<http::HttpRequest>{std::move(request)};
}

QCoro::Task<ResultError<AdminSession>> adminSession(SessionAccess session) {
  const std::optional<Token> token = co_await session.token();
  const std::optional<User> user = co_await session.authUser();
  if (!token || !user) co_return unauthenticated();
  const std::optional<QString> schoolId = co_await resolveSchoolId(session, *user);
  if (!schoolId) co_return Failed{noSchoolError()};
  co_return Succeed<AdminSession>{{token->accessToken.value_or(QString()), *schoolId}};
}

std::optional<QString> schoolIdOf(const User& user) {
  if (!user.school) return std::nullopt;
  const QString id = user.school->id.toText();
  if (id.isEmpty() || id == QLatin1String("null")) return std::nullopt;
  return id;
}

QCoro::Task<qint64> storedUserId(SessionAccess session) {
  const std::optional<User> user = co_await session.authUser();
  // A stored user without an id gives 0 as well.
  co_return user && user->id ? *user->id : 0;
}

}  // namespace ovk
