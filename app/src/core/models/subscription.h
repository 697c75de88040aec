#pragma once

#include "core/json/json.h"
#include "core/models/indirect.h"
#include "core/models/record_id.h"
#include "core/models/subscription_plan.h"

#include <QString>

#include <optional>

namespace ovk {

struct School;
struct User;

struct Subscription {
  RecordId id;
  std::optional<QString> slug;
  std::optional<bool> paymentStatus;
  std::optional<QString> status;
  std::optional<QString> state;
  std::optional<json::DateTime> startDate;
  std::optional<json::DateTime> endTrialDate;
  std::optional<json::DateTime> expiryDate;
  std::optional<json::DateTime> endDate;
  std::optional<QString> cancellationReason;
  std::optional<QString> type;
  Indirect<School> subscriberSchool;  // "subscriber" when "type" is "school" or "group"
  Indirect<User> subscriberUser;      // "subscriber" when "type" is "user"
  std::optional<SubscriptionPlan> subscriptionPlan;

  static Subscription fromJson(const json::Json& json);
  json::Json toJson() const;

  // The id as text (RecordId::toText); without an id, the slug; else "".
  QString identifier() const;
};

}  // namespace ovk
