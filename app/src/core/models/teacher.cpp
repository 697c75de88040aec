/*
 * Converts a teacher and the nested user account between JSON and Teacher.
 */
#include "core/models/teacher.h"

#include "core/models/user.h"

namespace ovk {

Teacher Teacher::fromJson(const json::Json& json) {
  json::requireObject(json, "teacher");
  Teacher teacher;
  teacher.id = RecordId::read(json);
  // Kept optional, so a teacher without a given status stays distinct from one whose status is
  // false.
  teacher.status = json::boolean(json, "status");
  if (const json::Json* user = json::object(json, "user")) teacher.user = User::fromJson(*user);
  return teacher;
}

json::Json Teacher::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = id.toJson();
  out["status"] = json::of(status);
  if (user) out["user"] = user->toJson();
  return out;
}

}  // namespace ovk
