/*
 * Writes a subtopic as JSON, with its notes, topic, lessons and quizzes as nested values.
 */
#include "core/models/subtopic.h"

#include "core/models/persisted_json.h"

namespace ovk {

json::Json Subtopic::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["title"] = json::of(title);
  out["notes"] = json::mapForm(notes);
  out["topic"] = json::mapForm(topic);
  out["lessons"] = json::mapForm(lessons);
  out["quizzes"] = json::mapForm(quizzes);
  return out;
}

}  // namespace ovk
