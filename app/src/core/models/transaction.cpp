/*
 * Turns transaction JSON into a Transaction and back. Reading tolerates several server spellings:
 * json::firstKey chooses between alternative keys, and amountOf and statusOf accept more than one
 * JSON type. Writing uses one fixed key per field, so a record read under one name may be written
 * under another that fromJson also reads. Nested school, subscription and user records are left to
 * their own fromJson and toJson.
 */
#include "core/models/transaction.h"

#include "core/models/school.h"
#include "core/models/subscription.h"
#include "core/models/user.h"

namespace ovk {

namespace {

// A JSON number loses its fraction; a string is cut at its first "." and what
// comes before must read as a decimal integer; nothing otherwise.
std::optional<qint64> amountOf(const json::Json& json, std::string_view key) {
  const json::Json* v = json::find(json, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number()) return json::truncated(json, key);
  // The fraction is dropped, not rounded: "1500.75" is cut to "1500" and gives 1500, and "99.99"
  // gives 99.
  if (v->is_string()) return json::parseDecimalInteger(json::textForm(*v).section(QLatin1Char('.'), 0, 0));
  return std::nullopt;
}

std::optional<bool> statusOf(const json::Json& json) {
  const json::Json* v = json::find(json, "status");
  if (v == nullptr) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  // Letter case does not matter, and every other text counts as false rather than unknown:
  // "SUCCESS" gives true, "pending" gives false.
  if (v->is_string()) return json::textForm(*v).toLower() == QStringLiteral("success");
  return std::nullopt;
}

}  // namespace

Transaction Transaction::fromJson(const json::Json& json) {
  json::requireObject(json, "transaction");
  Transaction t;
  t.id = RecordId::read(json);
  t.code = json::textOf(json, "code");
  t.planName = json::textOf(json, "plan_name");
  t.profileName = json::textOf(json, "profile_name");
  t.amount = amountOf(json, json::firstKey(json, {"amount", "amount_expected"}));
  const json::Json* received = json::find(json, "amount_received");
  // Unlike amount, this field takes numbers only; a text here leaves it empty.
  if (received != nullptr && received->is_number())
    t.amountReceived = json::truncated(json, "amount_received");
  t.amountRolledOver = json::textOf(json, "amount_rolled_over");
  t.receiptNo = json::textOf(json, json::firstKey(json, {"mpesa_receipt_no", "reference"}));
  t.phoneNo = json::textOf(json, "phone_no");
  t.firstName = json::textOf(json, "first_name");
  t.middleName = json::textOf(json, "middle_name");
  t.lastName = json::textOf(json, "last_name");
  t.status = statusOf(json);
  t.paymentMethod = json::textOf(json, "payment_method");
  t.currency = json::textOf(json, "currency");
  if (const json::Json* school = json::object(json, json::firstKey(json, {"school", "group"})))
    t.school = School::fromJson(*school);
  if (const json::Json* subscription = json::object(json, "subscription"))
    t.subscription = Subscription::fromJson(*subscription);
  if (const json::Json* user = json::object(json, "user")) t.user = User::fromJson(*user);
  t.createdAt = json::lenientDate(json, json::firstKey(json, {"created_at", "date_created"}));
  return t;
}

json::Json Transaction::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = id.toJson();
  out["code"] = json::of(code);
  out["plan_name"] = json::of(planName);
  out["profile_name"] = json::of(profileName);
  // Written under the second of the two keys fromJson reads, so a written record can be read back.
  out["amount_expected"] = json::of(amount);
  out["amount_received"] = json::of(amountReceived);
  out["amount_rolled_over"] = json::of(amountRolledOver);
  out["mpesa_receipt_no"] = json::of(receiptNo);
  out["phone_no"] = json::of(phoneNo);
  out["first_name"] = json::of(firstName);
  out["middle_name"] = json::of(middleName);
  out["last_name"] = json::of(lastName);
  out["status"] = json::of(status);
  out["payment_method"] = json::of(paymentMethod);
  out["currency"] = json::of(currency);
  // Nested records get a key only when they are set, while the plain fields above always get
  // theirs.
  if (school) out["school"] = school->toJson();
  if (subscription) out["subscription"] = subscription->toJson();
  if (user) out["user"] = user->toJson();
  out["date_created"] = json::of(createdAt);
  return out;
}

}  // namespace ovk
