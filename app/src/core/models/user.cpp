/*
 * Reads a user from JSON and writes it back, passing nested records to their own types. fromJson
 * lets the id be absent; fromSessionReply runs it first and then checks the result, so both share
 * one set of parsing rules.
 */
#include "core/models/user.h"

#include "core/models/school.h"
#include "core/models/student.h"
#include "core/models/subscription.h"

#include <QtGlobal>

namespace ovk {

User User::fromJson(const json::Json& json) {
  json::requireObject(json, "user");
  User user;
  user.id = json::integerOrText(json, "id");
  user.firstName = json::text(json, "first_name");
  user.lastName = json::text(json, "last_name");
  user.email = json::text(json, "email");
  user.username = json::text(json, "username");
  user.phoneNo = json::text(json, json::firstKey(json, {"phone_no", "phone_number"}));
  user.status = json::boolean(json, "status");
  user.paymentStatus = json::boolean(json, "payment_status");
  if (const json::Json* role = json::find(json, "role")) {
    if (role->is_string()) {
      // A bare text becomes the second member of a Role whose first member stays empty.
      user.role = Role{std::nullopt, json::textForm(*role)};
    } else if (role->is_object()) {
      user.role = Role::fromJson(*role);
    } else {
      // A role of any other type still sets the field, to an empty Role, so toJson writes a "role"
      // key for it.
      user.role = Role{};
    }
  }
  if (const json::Json* school = json::object(json, json::firstKey(json, {"school", "group"})))
    user.school = School::fromJson(*school);
  if (const json::Json* subscription = json::object(json, "subscription"))
    user.subscription = Subscription::fromJson(*subscription);
  if (const json::Json* student = json::object(json, "student")) user.student = Student::fromJson(*student);
  return user;
}

User User::fromSessionReply(const json::Json& json) {
  User user = fromJson(json);
  // Checked after parsing, because fromJson accepts a user without an id.
  if (!user.id) throw json::ParseError("user: \"id\": expected an integer");
  const QChar replaced(QChar::ReplacementCharacter);
  // The loop walks over pointers, so the names are not copied, and each is tested for presence
  // before its text is searched.
  for (const auto* name : {&user.firstName, &user.lastName, &user.username}) {
    if (*name && (*name)->contains(replaced)) {
      // Only the fact: the name itself is the user's own data.
      qWarning("user of a session reply: a name held bytes that are not UTF-8; they were replaced");
      // One warning covers the reply, even when several names are affected.
      break;
    }
  }
  return user;
}

json::Json User::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["first_name"] = json::of(firstName);
  out["last_name"] = json::of(lastName);
  out["email"] = json::of(email);
  out["username"] = json::of(username);
  out["phone_no"] = json::of(phoneNo);
  out["status"] = json::of(status);
  out["payment_status"] = json::of(paymentStatus);
  if (role) out["role"] = role->toJson();
  if (school) out["school"] = school->toJson();
  if (subscription) out["subscription"] = subscription->toJson();
  if (student) out["student"] = student->toJson();
  return out;
}

}  // namespace ovk
