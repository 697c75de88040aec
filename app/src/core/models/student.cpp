/*
 * Converts a student and the nested user account between JSON and Student.
 */
#include "core/models/student.h"

#include "core/models/user.h"

namespace ovk {

Student Student::fromJson(const json::Json& json) {
  json::requireObject(json, "student");
  Student student;
  student.id = RecordId::read(json);
  // "no" is looked up before "admission_number"; toJson writes the value as "no", whichever key it
  // came from.
  student.admissionNumber = json::textOf(json, json::firstKey(json, {"no", "admission_number"}));
  student.status = json::boolean(json, "status");
  if (const json::Json* user = json::object(json, "user")) student.user = User::fromJson(*user);
  return student;
}

json::Json Student::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = id.toJson();
  out["no"] = json::of(admissionNumber);
  out["status"] = json::of(status);
  // Without a user the key is left out, not written as null.
  if (user) out["user"] = user->toJson();
  return out;
}

}  // namespace ovk
