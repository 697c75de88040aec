#pragma once

// How every service reaches the session: the access token (TokenService),
// the stored signed-in user and a way to fetch that user anew (AuthService).
// A service holds one SessionAccess and asks it for its bearer (and, for the
// school administrator's calls, the school id) through the functions below;
// tests give their own functions.

#include "core/errors/error_helper.h"
#include "core/errors/result_error.h"
#include "core/models/token.h"
#include "core/models/user.h"
#include "core/platform/http/http_request.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ovk {

struct SessionAccess {
  std::function<QCoro::Task<std::optional<Token>>()> token;
  std::function<QCoro::Task<std::optional<User>>()> authUser;
  // Asks the server for the signed-in user again (and stores it); nothing on failure.
  std::function<QCoro::Task<std::optional<User>>()> refreshAuthUser;

  // Over a TokenService and an AuthService of its own.
  static SessionAccess standard();
};

// 401 "Unauthenticated" (with no errors), for a call the session rule refuses.
inline Failed unauthenticated() { return Failed{ErrorHelper(401, std::monostate{}).message()}; }

// Which session a call needs before it sends anything.
enum class TokenRule {
  Required,  // a token with a non-empty access token, else 401 and nothing sent
  Stored,    // any stored token; an empty access token goes out as "Bearer "
  IfAny,     // always sent; the bearer only with a non-empty access token
  AsIs,      // always sent with "Bearer " and the access token, empty when there is none
};

// The request with the bearer `rule` gives it, or the 401 model (with what
// was thrown as its errors, when reading the token failed).
QCoro::Task<ResultError<http::HttpRequest>> authorise(SessionAccess session, TokenRule rule,
                                                      http::HttpRequest request);

// A school administrator's calls: the access token of a stored token (an
// empty one is sent) and the stored user's school id.
struct AdminSession {
  QString bearer;
  QString schoolId;
};

// The token and the stored user (401 when either is absent), and the user's
// school id; when it has none, the user fetched anew once; still none is the
// no-school failure. Nothing is sent on a failure.
QCoro::Task<ResultError<AdminSession>> adminSession(SessionAccess session);

// The user's school id: its text id, else its numeric id in decimal; nothing
// when the user has no school or the id is empty or the text "null".
std::optional<QString> schoolIdOf(const User& user);

// The id of the stored signed-in user, 0 when none is stored: the owner of
// the legacy flow's local records (remembered choices, lesson tracks).
QCoro::Task<qint64> storedUserId(SessionAccess session);

}  // namespace ovk
