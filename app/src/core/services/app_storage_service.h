#pragma once

#include "core/models/token.h"
#include "core/models/user.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ovk {

// The session entries of the secure store: "access_token" and "auth_user",
// each the JSON text of its record. Reads give nothing for an absent or
// unreadable entry; writes and deletes say whether they took effect.
class AppStorageService {
 public:
  static const QString kTokenKey;
  static const QString kUserKey;

  QCoro::Task<bool> storeToken(Token token);
  QCoro::Task<std::optional<Token>> token();
  QCoro::Task<bool> deleteToken();

  // Deletes the entry, then writes it.
  QCoro::Task<bool> storeAuthUser(User user);
  QCoro::Task<std::optional<User>> authUser();
  QCoro::Task<bool> deleteAuthUser();
};

}  // namespace ovk
