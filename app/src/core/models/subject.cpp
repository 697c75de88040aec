/*
 * Builds a shared Subject record from JSON, topics included, and writes it back as JSON.
 */
#include "core/models/subject.h"

#include "core/models/persisted_json.h"

namespace ovk {

std::shared_ptr<Subject> Subject::fromJson(const json::Json& json) {
  json::requireObject(json, "subject");
  auto r = std::make_shared<Subject>();
  r->id = json::integer(json, "id");
  r->name = json::text(json, "name");
  r->topicsCount = json::integer(json, "topics_count");
  r->topics = json::nestedList<persisted::Topic>(json, "topics");
  // A "has_downloaded" in the input is not consulted: a subject read from JSON starts as not
  // downloaded, though toJson writes the flag.
  r->hasDownloaded = false;
  return r;
}

json::Json Subject::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["name"] = json::of(name);
  out["topics"] = json::mapForm(topics);
  out["topics_count"] = json::of(topicsCount);
  out["has_downloaded"] = json::of(hasDownloaded);
  return out;
}

}  // namespace ovk
