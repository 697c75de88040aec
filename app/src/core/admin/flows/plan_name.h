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

// For a subscription whose own plan carries no name, asks the server for it
// (GET "/api/subscription/show/<slug or identifier>") and composes it from the
// answer. Nothing when the plan is named already, when there is no key, or
// when the request fails or its reply is of no use; a failed request also
// writes one console line.
QCoro::Task<std::optional<QString>> hydratePlan(Subscription subscription);

}  // namespace ovk::admin
