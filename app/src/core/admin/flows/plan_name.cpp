/*
 * Turns a subscription's billing interval into a short plan name, and asks the server for the
 * subscription when the plan at hand has no name. hydratePlan picks a key, awaits the reply and
 * hands the subscription object in it to composePlanName, which needs no network and can be used
 * alone. JSON of an unexpected shape ends in an empty optional rather than an exception, so a
 * caller cannot tell an unusable reply from a plan that was named already.
 */
#include "core/admin/flows/plan_name.h"

#include "core/platform/http/http_request.h"
#include "core/services/service_support.h"
#include "core/services/session_access.h"

#include <QDebug>

namespace ovk::admin {

std::optional<QString> composePlanName(const json::Json& subscription) {
  if (!subscription.is_object()) return std::nullopt;
  const auto transactions = subscription.find("transactions");
  if (transactions == subscription.end() || !transactions->is_array() || transactions->empty())
    return std::nullopt;
  const json::Json& first = transactions->front();
  if (!first.is_object()) return std::nullopt;
  const auto metadata = first.find("metadata");
  if (metadata == first.end() || !metadata->is_object()) return std::nullopt;
  const auto duration = metadata->find("duration");
  if (duration == metadata->end() || !duration->is_object()) return std::nullopt;
  const auto unitIt = duration->find("unit");
  QString unit;
  // A unit that is not a string is taken as its JSON text, so 7 becomes "7"; a missing or null one
  // stays empty and gives no name.
  if (unitIt != duration->end() && !unitIt->is_null())
    unit = unitIt->is_string() ? QString::fromStdString(unitIt->get<std::string>())
                               : QString::fromStdString(unitIt->dump());
  if (unit.isEmpty()) return std::nullopt;
  const auto countIt = duration->find("count");
  // A missing or non-numeric count means 1, and a fraction is cut off, so 1.5 also gives 1. Count
  // 3 with unit "month" reads "Every 3 months".
  const qint64 count =
      countIt != duration->end() && countIt->is_number() ? static_cast<qint64>(countIt->get<double>()) : 1;
  if (count != 1) return QStringLiteral("Every %1 %2s").arg(count).arg(unit);
  if (unit == QLatin1String("year")) return QStringLiteral("Yearly");
  if (unit == QLatin1String("month")) return QStringLiteral("Monthly");
  if (unit == QLatin1String("week")) return QStringLiteral("Weekly");
  if (unit == QLatin1String("day")) return QStringLiteral("Daily");
  return unit.left(1).toUpper() + unit.mid(1);
}

QCoro::Task<std::optional<QString>> hydratePlan(Subscription subscription) {
  // A name that is present but empty counts as missing.
  if (subscription.subscriptionPlan && !subscription.subscriptionPlan->name.value_or(QString()).isEmpty())
    co_return std::nullopt;
  const QString key =
      subscription.slug.value_or(QString()).isEmpty() ? subscription.identifier() : *subscription.slug;
  if (key.isEmpty()) co_return std::nullopt;
  // The key is one path segment whatever it holds.
  auto request = http::HttpRequest::get(QStringLiteral("/api/subscription/show/") % http::segment(key));
  const auto read = [](const json::Json& body) -> ResultError<std::optional<QString>> {
    const auto it = body.is_object() ? body.find("subscription") : body.end();
    // A reply without a subscription object is a success with no name, so it writes no warning.
    if (!body.is_object() || it == body.end() || !it->is_object())
      return Succeed<std::optional<QString>>{std::nullopt};
    return Succeed<std::optional<QString>>{composePlanName(*it)};
  };
  const ResultError<std::optional<QString>> name = co_await service::fetch<std::optional<QString>>(
      SessionAccess::standard(), TokenRule::Required, std::move(request), service::ReplyRule(), read);
  if (!name.succeeded()) {
    qWarning().noquote() << "_hydratePlan: subscription/show failed:"
                         << name.error().message.value_or(QString());
    co_return std::nullopt;
  }
  co_return name.value();
}

}  // namespace ovk::admin
