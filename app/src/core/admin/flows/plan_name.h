#pragma once

#include "core/json/json.h"
#include "core/models/subscription.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ovk::admin {

// The plan's name from the duration of a subscription reply's first
// transaction: "Monthly", "Every 3 months", "Term"; nothing without one.
std::optional<QString> composePlanName(const json::Json& subscription);

// Loads the name of the subscription's plan when it has none of its own:
// GET "/api/subscription/show/<slug or identifier>". Nothing when there is
// no key, no session or no usable reply; failures write one console line.
QCoro::Task<std::optional<QString>> hydratePlan(Subscription subscription);

}  // namespace ovk::admin
