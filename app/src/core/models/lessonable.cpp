/*
 * Converts a lesson's owner between JSON and its record. Other keys in the input are ignored, so
 * writing a parsed one back drops them.
 */
#include "core/models/lessonable.h"

namespace ovk {

std::shared_ptr<Lessonable> Lessonable::fromJson(const json::Json& json) {
  json::requireObject(json, "lessonable");
  auto r = std::make_shared<Lessonable>();
  r->id = json::integer(json, "id");
  r->title = json::text(json, "title");
  return r;
}

json::Json Lessonable::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["title"] = json::of(title);
  return out;
}

}  // namespace ovk
