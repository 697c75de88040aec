/*
 * Converts a file's description between JSON and its record, with the file type nested. The local
 * path, the reserved text and the expiry date take no part in either direction.
 */
#include "core/models/file_model.h"

#include "core/models/persisted_json.h"

namespace ovk {

std::shared_ptr<FileModel> FileModel::fromJson(const json::Json& json) {
  json::requireObject(json, "file");
  // A freshly parsed record has no local path or expiry, so whoever replaces a stored one with it
  // must carry those over.
  auto r = std::make_shared<FileModel>();
  r->id = json::integer(json, "id");
  r->name = json::text(json, "name");
  r->size = json::integer(json, "size");
  r->mimeType = json::text(json, "mime_type");
  r->path = json::text(json, "path");
  r->type = json::text(json, "type");
  r->slug = json::text(json, "slug");
  r->fileType = json::nested<FileType>(json, "file_type");
  return r;
}

json::Json FileModel::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["name"] = json::of(name);
  out["size"] = json::of(size);
  out["mime_type"] = json::of(mimeType);
  out["path"] = json::of(path);
  out["type"] = json::of(type);
  out["slug"] = json::of(slug);
  out["file_type"] = json::mapForm(fileType);
  return out;
}

}  // namespace ovk
