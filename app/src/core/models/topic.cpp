/*
 * Builds a shared Topic record from JSON, with its files, quiz and lessons nested, and writes it
 * back. Both directions use the same keys, and the quizzes list takes part in neither.
 */
#include "core/models/topic.h"

#include "core/models/persisted_json.h"

namespace ovk::persisted {

std::shared_ptr<Topic> Topic::fromJson(const json::Json& json) {
  json::requireObject(json, "topic");
  auto r = std::make_shared<Topic>();
  r->id = json::integer(json, "id");
  r->title = json::text(json, "title");
  r->notes = json::nested<FileModel>(json, "notes");
  r->quiz = json::nested<Quizz>(json, "quiz");
  r->lessons = json::nestedList<Lesson>(json, "lessons");
  r->lessonsCount = json::integer(json, "lessons_count");
  r->syllabus = json::nested<FileModel>(json, "syllabus");
  // The adapter gives these three counts no field number, so a topic loaded from storage has them
  // empty until something sets them again.
  r->videoCount = json::integer(json, "video_count");
  r->audioCount = json::integer(json, "audio_count");
  r->notesCount = json::integer(json, "notes_count");
  return r;
}

json::Json Topic::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["title"] = json::of(title);
  out["notes"] = json::mapForm(notes);
  out["lessons"] = json::mapForm(lessons);
  out["lessons_count"] = json::of(lessonsCount);
  out["video_count"] = json::of(videoCount);
  out["audio_count"] = json::of(audioCount);
  out["notes_count"] = json::of(notesCount);
  out["quiz"] = json::mapForm(quiz);
  out["syllabus"] = json::mapForm(syllabus);
  return out;
}

}  // namespace ovk::persisted
