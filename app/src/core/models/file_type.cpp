/*
 * Converts a file's type between JSON and its record using the same three keys both ways, so
 * FileModel can nest it in either direction.
 */
#include "core/models/file_type.h"

namespace ovk {

std::shared_ptr<FileType> FileType::fromJson(const json::Json& json) {
  json::requireObject(json, "file type");
  auto r = std::make_shared<FileType>();
  r->id = json::integer(json, "id");
  r->name = json::text(json, "name");
  r->slug = json::text(json, "slug");
  return r;
}

json::Json FileType::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["name"] = json::of(name);
  out["slug"] = json::of(slug);
  return out;
}

}  // namespace ovk
