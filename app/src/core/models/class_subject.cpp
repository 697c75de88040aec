/*
 * Converts the link between a subject and a class from and to JSON, leaving both nested sides to
 * their own types.
 */
#include "core/models/class_subject.h"

#include "core/models/class_model.h"
#include "core/models/persisted_json.h"
#include "core/models/subject.h"

namespace ovk {

std::shared_ptr<ClassSubject> ClassSubject::fromJson(const json::Json& json) {
  json::requireObject(json, "class subject");
  auto r = std::make_shared<ClassSubject>();
  r->id = json::integer(json, "id");
  r->subject = json::nested<Subject>(json, "subject");
  // The class brings its own subjects list along, so one link can hold a whole subtree.
  r->classModel = json::nested<ClassModel>(json, "class");
  return r;
}

json::Json ClassSubject::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["subject"] = json::mapForm(subject);
  out["class"] = json::mapForm(classModel);
  return out;
}

}  // namespace ovk
