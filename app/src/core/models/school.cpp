/*
 * Maps a school between JSON and School, nested subscription and county included. Reading accepts
 * alternative keys for the code and the phone number; writing settles on one key for each, which
 * is among those read. A subscription may itself hold a school, so both reading and writing
 * recurse as deep as the data nests.
 */
#include "core/models/school.h"

#include "core/models/country.h"
#include "core/models/subscription.h"

namespace ovk {

School School::fromJson(const json::Json& json) {
  json::requireObject(json, "school");
  School school;
  school.id = RecordId::read(json);
  school.name = json::text(json, "name");
  school.code = json::textOf(json, json::firstKey(json, {"school_code", "code"}));
  school.phoneNo = json::text(json, json::firstKey(json, {"phone_no", "phone_number"}));
  school.email = json::text(json, "email");
  school.status = json::flag(json, "status");
  school.paymentStatus = json::boolean(json, "payment_status");
  school.subscriptionStatus = json::text(json, "subscription_status");
  // A nested record is parsed only when its object is present; otherwise the field stays empty and
  // toJson leaves the key out.
  if (const json::Json* subscription = json::object(json, "subscription"))
    school.subscription = Subscription::fromJson(*subscription);
  if (const json::Json* county = json::object(json, "county")) school.county = County::fromJson(*county);
  school.studentsCount = json::integer(json, "students_count");
  school.teachersCount = json::integer(json, "teachers_count");
  school.usersCount = json::integer(json, "users_count");
  school.transactionsCount = json::integer(json, "transactions_count");
  school.subscriptionsCount = json::integer(json, "subscriptions_count");
  school.notesCount = json::integer(json, "notes_count");
  return school;
}

json::Json School::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = id.toJson();
  out["name"] = json::of(name);
  out["code"] = json::of(code);
  out["phone_no"] = json::of(phoneNo);
  out["email"] = json::of(email);
  // A plain bool, so it is written directly: unlike paymentStatus, it has no "not given" state.
  out["status"] = status;
  out["payment_status"] = json::of(paymentStatus);
  out["subscription_status"] = json::of(subscriptionStatus);
  if (subscription) out["subscription"] = subscription->toJson();
  if (county) out["county"] = county->toJson();
  out["students_count"] = json::of(studentsCount);
  out["teachers_count"] = json::of(teachersCount);
  out["users_count"] = json::of(usersCount);
  out["transactions_count"] = json::of(transactionsCount);
  out["subscriptions_count"] = json::of(subscriptionsCount);
  out["notes_count"] = json::of(notesCount);
  return out;
}

}  // namespace ovk
