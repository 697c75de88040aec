#include "core/shared/helpers/days_to_go.h"

#include "core/models/school.h"
#include "core/models/subscription.h"

namespace ovk {

int daysToGo(const std::optional<json::DateTime>& expiry, const QDateTime& now) {
  if (!expiry) return 0;
  constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
  // Integer division cuts toward zero, so a past expiry gives 0 or less.
  const qint64 days = now.msecsTo(json::toQDateTime(*expiry)) / kMsPerDay;
  return days <= 1 ? 0 : static_cast<int>(days);
}

std::optional<json::DateTime> schoolExpiry(const std::optional<User>& user) {
  if (!user || !user->school || !user->school->subscription) return std::nullopt;
  return user->school->subscription->expiryDate;
}

}  // namespace ovk
