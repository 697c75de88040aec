#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk {

// A payment schedule of a subscription.
struct SubscriptionPlan {
  std::optional<QString> id;
  QString displayName;  // made at reading: "Monthly for Ksh 1,500"
  std::optional<QString> name;
  std::optional<QString> slug;
  std::optional<QString> users;
  std::optional<qint64> usersMin;
  std::optional<qint64> usersMax;
  std::optional<qint64> price;
  std::optional<qint64> duration;
  bool status = false;

  static SubscriptionPlan fromJson(const json::Json& json);
  json::Json toJson() const;
};

// 1500 -> "1,500"; thousands grouped by ",".
QString groupThousands(qint64 value);

}  // namespace ovk
