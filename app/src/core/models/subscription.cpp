/*
 * Maps a subscription between JSON and Subscription. The "type" text decides whether "subscriber"
 * is read as a school or as a user, so it has to be read first. The plan may arrive under several
 * keys but is written under one of them. A school and a subscription can contain each other, so
 * the full School definition is included here and only declared in the header.
 */
#include "core/models/subscription.h"

#include "core/models/school.h"
#include "core/models/user.h"

namespace ovk {

Subscription Subscription::fromJson(const json::Json& json) {
  json::requireObject(json, "subscription");
  Subscription s;
  s.id = RecordId::read(json);
  s.slug = json::text(json, "slug");
  s.paymentStatus = json::boolean(json, "payment_status");
  s.status = json::text(json, "status");
  s.state = json::text(json, "state");
  s.startDate = json::date(json, "start_date");
  s.endTrialDate = json::date(json, "end_trial_date");
  s.expiryDate = json::date(json, "expiry_date");
  s.endDate = json::date(json, "end_date");
  s.cancellationReason = json::text(json, "cancellation_reason");
  s.type = json::text(json, "type");
  // An empty optional compares unequal to any text, so a missing type, like an unknown one, leaves
  // both subscriber fields empty and "subscriber" unread.
  if (s.type == QStringLiteral("school") || s.type == QStringLiteral("group")) {
    if (const json::Json* subscriber = json::object(json, "subscriber"))
      s.subscriberSchool = School::fromJson(*subscriber);
  } else if (s.type == QStringLiteral("user")) {
    if (const json::Json* subscriber = json::object(json, "subscriber"))
      s.subscriberUser = User::fromJson(*subscriber);
  }
  const json::Json* plan = json::findFirst(
      json, {"payment_schedule", "subscription_plan", "plan", "schedule", "payment_schedule_details",
             "subscription_plan_details", "paymentSchedule", "subscriptionPlan"});
  // A plan value that is not an object, such as a bare id, is skipped instead of failing the whole
  // subscription.
  if (plan != nullptr && plan->is_object()) s.subscriptionPlan = SubscriptionPlan::fromJson(*plan);
  return s;
}

json::Json Subscription::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = id.toJson();
  out["slug"] = json::of(slug);
  out["payment_status"] = json::of(paymentStatus);
  out["status"] = json::of(status);
  out["state"] = json::of(state);
  out["start_date"] = json::of(startDate);
  out["end_trial_date"] = json::of(endTrialDate);
  out["expiry_date"] = json::of(expiryDate);
  out["end_date"] = json::of(endDate);
  out["cancellation_reason"] = json::of(cancellationReason);
  out["type"] = json::of(type);
  // Both lines write the same key. fromJson fills at most one of the two fields; if both were set,
  // the user would replace the school.
  if (subscriberSchool) out["subscriber"] = subscriberSchool->toJson();
  if (subscriberUser) out["subscriber"] = subscriberUser->toJson();
  if (subscriptionPlan) out["subscription_plan"] = subscriptionPlan->toJson();
  return out;
}

QString Subscription::identifier() const {
  if (!id.isEmpty()) return id.toText();
  return slug.value_or(QString());
}

}  // namespace ovk
