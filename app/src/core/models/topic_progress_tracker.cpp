/*
 * Writes a topic's progress summary as JSON, taking the figures as they stand: the percentage is
 * not worked out from opened and total here.
 */
#include "core/models/topic_progress_tracker.h"

namespace ovk {

json::Json TopicProgressTracker::toJson() const {
  json::Json out = json::Json::object();
  out["id"] = json::of(id);
  out["type"] = json::of(type);
  out["opened"] = json::of(opened);
  out["total"] = json::of(total);
  out["user_id"] = json::of(userId);
  out["percentage"] = json::of(percentage);
  return out;
}

}  // namespace ovk
