/*
 * Reads a class with its nested subjects from JSON and writes it back under the same keys, plus a
 * download flag that the reading side does not take over.
 */
#include "core/models/class_model.h"

#include "core/models/persisted_json.h"

namespace ovk {

std::shared_ptr<ClassModel> ClassModel::fromJson(const json::Json& json) {
  json::requireObject(json, "class");
  auto r = std::make_shared<ClassModel>();
  r->id = json::integer(json, "id");
  r->name = json::text(json, "name");
  r->subjectsCount = json::integer(json, "subjects_count");
  r->subjects = json::nestedList<Subject>(json, "subjects");
  // Any "has_downloaded" in the input is ignored, so true written by toJson() comes back as false.
  r->hasDownloaded = false;
  return r;
}

json::Json ClassModel::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["name"] = json::of(name);
  out["subjects_count"] = json::of(subjectsCount);
  out["subjects"] = json::mapForm(subjects);
  out["has_downloaded"] = json::of(hasDownloaded);
  return out;
}

}  // namespace ovk
