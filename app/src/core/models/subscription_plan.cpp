/*
 * Reads and writes payment plans and builds their display name once, while reading. The name is
 * not recomputed, so a later change to name or price leaves displayName as it was.
 */
#include "core/models/subscription_plan.h"

namespace ovk {

QString groupThousands(qint64 value) {
  // Negating the lowest qint64 would overflow, so 1 is added before the negation and again
  // afterwards in unsigned arithmetic: -5 gives 4 + 1 = 5.
  const quint64 magnitude = value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
  const QString digits = QString::number(magnitude);
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes in where the number of digits left is a multiple of three: in 1234567 before
    // index 1 (6 left) and index 4 (3 left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
    out += digits[i];
  }
  return value < 0 ? QStringLiteral("-") + out : out;
}

SubscriptionPlan SubscriptionPlan::fromJson(const json::Json& json) {
  json::requireObject(json, "subscription plan");
  SubscriptionPlan plan;
  plan.id = json::textOf(json, "id");
  plan.name = json::text(json, "name");
  plan.slug = json::text(json, "slug");
  plan.users = json::textOf(json, "users");
  plan.usersMin = json::truncated(json, "users_min");
  plan.usersMax = json::truncated(json, "users_max");
  plan.price = json::truncated(json, "price");
  plan.duration = json::truncated(json, "duration");
  plan.status = json::flag(json, "status");
  // A plan with neither name nor price is shown as "null for Ksh 0".
  plan.displayName = plan.name.value_or(QStringLiteral("null")) + QStringLiteral(" for Ksh ") +
                     groupThousands(plan.price.value_or(0));
  return plan;
}

json::Json SubscriptionPlan::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["displayName"] = json::of(displayName);
  out["name"] = json::of(name);
  out["slug"] = json::of(slug);
  out["users"] = json::of(users);
  out["usersMin"] = json::of(usersMin);
  out["usersMax"] = json::of(usersMax);
  out["price"] = json::of(price);
  out["duration"] = json::of(duration);
  out["status"] = status;
  return out;
}

}  // namespace ovk
