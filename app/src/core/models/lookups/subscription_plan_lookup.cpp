/*
 * Builds a payable plan from either of two JSON layouts and formats its price for display. The
 * layout is picked once in fromJson; the nested one composes its name through scheduleName, while
 * the flat one brings its own.
 */
#include "core/models/lookups/subscription_plan_lookup.h"

#include <cmath>

namespace ovk {

namespace {

double priceOf(const json::Json& json) {
  const json::Json* v = json::find(json, "price");
  // A number is taken as it is; a text such as " 1500.00 " is trimmed and parsed to 1500, and one
  // that does not parse gives 0.
  if (v != nullptr && v->is_number()) return v->get<double>();
  bool ok = false;
  const double parsed = json::textOr(json, "price").trimmed().toDouble(&ok);
  // A text such as "Infinity" has no price to show; it counts as unparsed.
  return ok && std::isfinite(parsed) ? parsed : 0;
}

}  // namespace

QString scheduleName(qint64 count, const QString& unit) {
  QString u = unit.toLower();
  if (count == 1) {
    if (u == QStringLiteral("week")) return QStringLiteral("Weekly");
    if (u == QStringLiteral("month")) return QStringLiteral("Monthly");
    if (u == QStringLiteral("year")) return QStringLiteral("Yearly");
  } else {
    u += QLatin1Char('s');
  }
  // The guard keeps u[0] from indexing an empty text when count is 1 and the unit is empty.
  if (!u.isEmpty()) u[0] = u[0].toUpper();
  return QString::number(count) + QLatin1Char(' ') + u;
}

SubscriptionPlanLookup SubscriptionPlanLookup::fromJson(const json::Json& json) {
  json::requireObject(json, "payment schedule");
  SubscriptionPlanLookup plan;
  plan.price = priceOf(json);
  plan.currency = json::textOr(json, "currency", QStringLiteral("KES"));
  const json::Json* duration = json::find(json, "duration");
  // Both keys must fit: a "schedule_id" beside a numeric "duration" still takes the flat branch,
  // where that number is the length in seconds.
  if (json::find(json, "schedule_id") != nullptr && duration != nullptr && duration->is_object()) {
    plan.id = json::textOr(json, "schedule_id");
    const qint64 count = json::truncated(*duration, "count").value_or(0);
    plan.name = scheduleName(count, json::textOr(*duration, "unit"));
    plan.durationSeconds = json::truncated(*duration, "seconds").value_or(0);
    plan.subscriptionType = json::textOf(json, "subscription_type");
  } else {
    plan.id = json::textOr(json, "id");
    plan.name = json::textOr(json, "name");
    plan.durationSeconds = json::truncated(json, "duration").value_or(0);
  }
  return plan;
}

QString SubscriptionPlanLookup::displayPrice() const {
  const bool whole = price == std::floor(price);
  return currency + QLatin1Char(' ') + QString::number(price, 'f', whole ? 0 : 2);
}

}  // namespace ovk
