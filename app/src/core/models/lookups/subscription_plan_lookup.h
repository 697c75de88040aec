#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// A way to pay for a programme: the schedule's name and length, with its
// price and currency.
struct SubscriptionPlanLookup {
  QString id;
  QString name;
  double price = 0;
  qint64 durationSeconds = 0;
  QString currency;  // "KES" when the reply has none
  std::optional<QString> subscriptionType;

  // Reads both shapes the back end sends: with "schedule_id" and a "duration"
  // object, or the older flat one.
  static SubscriptionPlanLookup fromJson(const json::Json& json);

  // "KES 1500" for a whole price, else "KES 1499.50".
  QString displayPrice() const;
};

// 1 "month" -> "Monthly", 3 "month" -> "3 Months", 1 "day" -> "1 Day".
QString scheduleName(qint64 count, const QString& unit);

}  // namespace ovk
