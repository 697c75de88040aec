#pragma once

#include "core/json/iso_date.h"
#include "core/models/user.h"

#include <QDateTime>

#include <optional>

namespace ovk {

// Whole days from `now` to `expiry`, the part of a day dropped; none, or a
// count of 1 or less, gives 0.
int daysToGo(const std::optional<json::DateTime>& expiry, const QDateTime& now);

// The expiry of the user's school's subscription, if all of them are there.
std::optional<json::DateTime> schoolExpiry(const std::optional<User>& user);

}  // namespace ovk
