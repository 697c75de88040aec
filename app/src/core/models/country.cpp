/*
 * Reads countries and counties from JSON and writes them back; a country may arrive under either
 * of two key spellings but is written under one.
 */
#include "core/models/country.h"

#include "core/models/role.h"

namespace ovk {
namespace {

// The second key is consulted only when the first yields no value; the test is for presence, not
// for content.
std::optional<QString> firstTextOf(const json::Json& json, std::string_view key, std::string_view otherKey) {
  auto value = json::textOf(json, key);
  return value ? value : json::textOf(json, otherKey);
}

}  // namespace

Country Country::fromJson(const json::Json& json) {
  json::requireObject(json, "country");
  Country c;
  c.code = firstTextOf(json, "code", "country_code");
  c.name = firstTextOf(json, "name", "country_name");
  c.id = json::textOf(json, "id");
  // This must follow the reading of the code: {"country_code": "KE"} has no id and so gets "KE"
  // for both.
  if (!c.id) c.id = c.code;
  return c;
}

json::Json Country::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["name"] = json::of(name);
  out["code"] = json::of(code);
  return out;
}

County County::fromJson(const json::Json& json) {
  json::requireObject(json, "county");
  County c;
  c.id = json::integer(json, "id");
  c.name = json::text(json, "name");
  return c;
}

json::Json County::toJson() const { return idNameJson(id, name); }

}  // namespace ovk
