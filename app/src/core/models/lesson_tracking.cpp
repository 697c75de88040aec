/*
 * Writes a history or bookmark row out as a JSON object, without its deletion mark.
 */
#include "core/models/lesson_tracking.h"

namespace ovk {

json::Json LessonTracking::toJson() const {
  json::Json out = json::Json::object();
  out["user_id"] = json::of(userId);
  out["lesson_id"] = json::of(lessonId);
  out["type"] = json::of(type);
  out["updated_at"] = json::of(updatedAt);
  return out;
}

}  // namespace ovk
