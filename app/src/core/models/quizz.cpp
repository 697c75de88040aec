/*
 * Reads and writes a quiz as its id and a nested file; an absent or null file becomes a null
 * pointer, written back as JSON null.
 */
#include "core/models/quizz.h"

#include "core/models/persisted_json.h"

namespace ovk {

std::shared_ptr<Quizz> Quizz::fromJson(const json::Json& json) {
  json::requireObject(json, "quiz");
  auto r = std::make_shared<Quizz>();
  r->id = json::integer(json, "id");
  r->file = json::nested<FileModel>(json, "file");
  return r;
}

json::Json Quizz::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["file"] = json::mapForm(file);
  return out;
}

}  // namespace ovk
