/*
 * Converts a lesson between JSON and its record. Nested files, class link and owner are each read
 * and written by their own types, so one call covers the whole tree below the lesson.
 */
#include "core/models/lesson.h"

#include "core/models/persisted_json.h"

namespace ovk::persisted {

std::shared_ptr<Lesson> Lesson::fromJson(const json::Json& json) {
  json::requireObject(json, "lesson");
  auto r = std::make_shared<Lesson>();
  r->id = json::integer(json, "id");
  r->title = json::text(json, "title");
  r->media = json::nested<FileModel>(json, "media");
  // This key is in camel case while "audio_notes" is not; toJson() uses the same spellings, so
  // change both sides together.
  r->classSubject = json::nested<ClassSubject>(json, "classSubject");
  r->lessonable = json::nested<Lessonable>(json, "lessonable");
  r->type = json::text(json, "type");
  r->audioNotes = json::nested<FileModel>(json, "audio_notes");
  return r;
}

json::Json Lesson::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["title"] = json::of(title);
  out["type"] = json::of(type);
  out["media"] = json::mapForm(media);
  out["audio_notes"] = json::mapForm(audioNotes);
  out["classSubject"] = json::mapForm(classSubject);
  out["lessonable"] = json::mapForm(lessonable);
  return out;
}

}  // namespace ovk::persisted
