#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace ovk {

class TokenService;

// The id of the stored signed-in user, 0 when none is stored: the owner of
// the older flow's local records (remembered choices, lesson tracks).
QCoro::Task<qint64> storedUserId(std::shared_ptr<TokenService> tokens);

}  // namespace ovk
