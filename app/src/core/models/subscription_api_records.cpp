/*
 * Reads the replies about subscriptions, their payment state and group prices into plain records,
 * and derives display texts from them. Each reader first insists on an object, then takes fields
 * through the helpers at the top, which turn a missing text or amount into a default. A nested
 * part of the wrong kind fails the whole record, even where its content is not used.
 */
#include "core/models/subscription_api_records.h"

#include <cmath>

namespace ovk {
namespace {

// A text field: the value's text form, `fallback` when missing or null.
QString textField(const json::Json& obj, std::string_view key, const QString& fallback = {}) {
  return json::textOr(obj, key, fallback);
}

// A nested object; missing or null is an empty one, another kind fails.
const json::Json& nested(const json::Json& obj, std::string_view key) {
  // Static because the function returns a reference: the shared empty object outlives the call, so
  // callers can go on reading defaults from it.
  static const json::Json empty = json::Json::object();
  const json::Json* value = json::object(obj, key);
  return value ? *value : empty;
}

// A number used directly, else its text parsed as a decimal number; 0 otherwise.
double amountField(const json::Json& obj, std::string_view key) {
  const json::Json* value = json::find(obj, key);
  if (value == nullptr) return 0;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return 0;
  bool ok = false;
  const double parsed = json::toQString(value->get_ref<const std::string&>()).trimmed().toDouble(&ok);
  return ok && std::isfinite(parsed) ? parsed : 0;
}

}  // namespace

CreatedSubscription CreatedSubscription::fromJson(const json::Json& body) {
  const json::Json& root = json::requireObject(body, "created subscription");
  const json::Json& subscription = nested(root, "subscription");
  (void)json::object(root, "transaction");  // read for its shape only
  const json::Json* payment = json::object(root, "payment");
  CreatedSubscription out;
  out.id = textField(subscription, "id");
  out.slug = textField(subscription, "slug");
  if (payment) {
    out.redirectUrl = json::textOf(*payment, "redirect_url");
    out.checkoutRequestId = json::textOf(*payment, "checkout_request_id");
  }
  return out;
}

SubscriptionStatus SubscriptionStatus::fromJson(const json::Json& body) {
  const json::Json& root = json::requireObject(body, "subscription status");
  SubscriptionStatus out;
  out.state = textField(root, "state", QStringLiteral("pending"));
  const json::Json* polling = json::find(root, "polling_should_continue");
  // Only a JSON true keeps polling going; a missing key, the text "true" or the number 1 ends it.
  out.pollingShouldContinue = polling && polling->is_boolean() && polling->get<bool>();
  if (const json::Json* transaction = json::object(root, "transaction")) {
    out.transactionStatus = json::textOf(*transaction, "status");
  }
  return out;
}

QString SubscriptionListEntry::displayItemName() const {
  if (plan.isEmpty()) return QStringLiteral("Subscription");
  // Only the first character changes: "monthly" becomes "Monthly Subscription", and "proPlan"
  // becomes "ProPlan Subscription".
  return plan.left(1).toUpper() % plan.mid(1) % QStringLiteral(" Subscription");
}

QString SubscriptionListEntry::transactionCode() const {
  QString code = id;
  // The hyphens go before the cut, so they do not use up any of the six places: "ab1-2cd-9" gives
  // "AB12CD".
  code.remove(QLatin1Char('-'));
  return code.left(6).toUpper();
}

SubscriptionListEntry SubscriptionListEntry::fromJson(const json::Json& item) {
  const json::Json& obj = json::requireObject(item, "subscription");
  SubscriptionListEntry out;
  out.id = textField(obj, "id");
  out.slug = textField(obj, "slug");
  out.status = textField(obj, "status");
  out.plan = textField(obj, "plan");
  out.amount = amountField(obj, "amount");
  out.currency = textField(obj, "currency", QStringLiteral("KES"));
  out.createdAt = json::lenientDate(obj, "created_at");
  out.endDate = json::lenientDate(obj, "end_date");
  (void)nested(obj, "profile_qualification");  // read for its shape only
  return out;
}

QString GroupPriceOption::durationLabel() const {
  // Only a count of exactly 1 is singular, so 0 gives "0 months".
  return QString::number(count) % QLatin1Char(' ') % unit % (count == 1 ? QString() : QStringLiteral("s"));
}

GroupPriceOption GroupPriceOption::fromJson(const json::Json& item) {
  const json::Json& obj = json::requireObject(item, "price option");
  // With no duration given, this is the empty object, and the defaults below make the option "1
  // month".
  const json::Json& duration = nested(obj, "duration");
  const json::Json& range = nested(obj, "group_range");
  GroupPriceOption out;
  out.scheduleId = textField(obj, "schedule_id");
  out.unit = textField(duration, "unit", QStringLiteral("month"));
  out.count = json::truncated(duration, "count").value_or(1);
  out.label = json::textOf(range, "label");
  // Both limits stay optional, so a range without an upper limit is not mistaken for one that ends
  // at 0.
  out.min = json::truncated(range, "min");
  out.max = json::truncated(range, "max");
  out.price = amountField(obj, "price");
  out.currency = textField(obj, "currency", QStringLiteral("KES"));
  return out;
}

}  // namespace ovk
