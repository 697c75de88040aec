/*
 * Reads the stored user's id, giving 0 without a user or an id.
 */
#include "services/stored_user_id.h"

#include "services/token_service.h"

namespace ovk {

QCoro::Task<qint64> storedUserId(std::shared_ptr<TokenService> tokens) {
  const std::optional<User> user = co_await tokens->authUser();
  co_return user && user->id ? *user->id : 0;
}

}  // namespace ovk
