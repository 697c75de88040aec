// The legacy lesson flow's history and bookmarks: the client sends every
// track it holds and gets the user's whole list back.
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace ovk::dev {

namespace {

using Json = nlohmann::ordered_json;

// Per user: (lesson id, type) -> the time of its last change.
using TrackTimes = std::map<int, std::map<std::pair<long long, std::string>, std::string>>;

// Now to the microsecond, as the tracks' times are written.
std::string isoNowUtc() {
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  return isoTime(micros / 1'000'000, micros % 1'000'000);
}

}  // namespace

void registerLessonTrackingRoutes(RouteTable& routes, DemoModel& model) {
  // Handlers run under the model's lock, which also guards this.
  auto times = std::make_shared<TrackTimes>();
  routes.post("/api/lessons/history/sync", [&model, times](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("tracks") || !body["tracks"].is_array()) {
      return messageReply(422, "The tracks field is required.");
    }
    for (const Json& track : body["tracks"]) {
      if (!track.is_object() || !track.value("lesson_id", Json()).is_number_integer() ||
          !track.value("type", Json()).is_string()) {
        return messageReply(422, "Each track needs a lesson_id and a type.");
      }
    }
    auto& mine = (*times)[user->id];
    for (const Json& track : body["tracks"]) {
      const auto key = std::make_pair(track["lesson_id"].get<long long>(), track["type"].get<std::string>());
      if (track.value("is_deleted", Json()) == true) {
        mine.erase(key);
      } else if (!mine.contains(key)) {
        mine[key] = isoNowUtc();
      }
    }
    Json data = Json::array();
    for (const auto& [key, updatedAt] : mine) {
      data.push_back(Json{
          {"lesson_id", key.first}, {"user_id", user->id}, {"type", key.second}, {"updated_at", updatedAt}});
    }
    return jsonReply(200, Json{{"data", data}}.dump());
  });
}

}  // namespace ovk::dev
