/*
 * Turns a role's JSON into a Role and back, failing on input that is not an object.
 */
#include "core/models/role.h"

namespace ovk {

Role Role::fromJson(const json::Json& json) {
  json::requireObject(json, "role");
  Role role;
  const json::Json* id = json::find(json, "id");
  // Only a JSON integer is taken: 7 gives 7, while "7" or 7.5 leaves the id empty.
  if (id != nullptr && id->is_number_integer()) role.id = json::integerOrText(json, "id");
  role.name = json::textOf(json, "name");
  return role;
}

json::Json Role::toJson() const { return idNameJson(id, name); }

json::Json idNameJson(const std::optional<qint64>& id, const std::optional<QString>& name) {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["name"] = json::of(name);
  return out;
}

}  // namespace ovk
