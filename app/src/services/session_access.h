#pragma once

// What the payment and school services need of the session: the access
// token (TokenService), the stored signed-in user and a way to fetch that
// user anew (AuthService). Each service holds its own; tests give their own
// functions.

#include "models/token.h"
#include "models/user.h"
#include "shared/helpers/error_model.h"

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

// The access token of a session token, or nothing when there is none or it is empty.
std::optional<QString> usableAccessToken(const std::optional<Token>& token);

// The user's school id: its text id, else its numeric id in decimal; nothing
// when the user has no school or the id is empty or the text "null".
std::optional<QString> schoolIdOf(const User& user);

// The school id of `user`; when it has none, of the user fetched anew (once).
QCoro::Task<std::optional<QString>> resolveSchoolId(SessionAccess session, User user);

// The failure when the signed-in user still has no school (nothing is sent).
ErrorModel noSchoolError();

}  // namespace ovk
