/*
 * Writes a tracker out as a JSON object; nothing here reads one back.
 */
#include "core/models/id_tracker.h"

namespace ovk {

json::Json IdTracker::toJson() const {
  json::Json out = json::Json::object();
  out["user_id"] = json::of(userId);
  out["name"] = json::of(name);
  out["id"] = json::of(id);
  return out;
}

}  // namespace ovk
