/*
 * Writes a progress mark out as a JSON object; each key is set even when its field holds no value.
 */
#include "core/models/lesson_progress_tracker.h"

namespace ovk {

json::Json LessonProgressTracker::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["video"] = json::of(video);
  out["audio"] = json::of(audio);
  out["read_notes"] = json::of(readNotes);
  out["user_id"] = json::of(userId);
  out["percentage"] = json::of(percentage);
  return out;
}

}  // namespace ovk
