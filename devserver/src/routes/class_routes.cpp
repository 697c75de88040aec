// The legacy content tree: every class with its subjects, topics and lessons
// and their file records, in one answer.
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

namespace ovk::dev {

nlohmann::ordered_json demoFileJson(const RecordedRequest& request, int id);  // file_routes.cpp
void addLegacyDemoTree(nlohmann::ordered_json& classes,
                       const RecordedRequest& request);                    // legacy_demo_tree.cpp
nlohmann::ordered_json downloadDemoClass(const RecordedRequest& request);  // download_demo.cpp

namespace {

using Json = nlohmann::ordered_json;

// A lesson with one media file and no audio notes, which are sent as null rather than left out.
Json classLesson(const RecordedRequest& r, int id, const std::string& title, int mediaFile) {
  return Json{{"id", id},
              {"title", title},
              {"type", "topic"},
              {"media", demoFileJson(r, mediaFile)},
              {"audio_notes", nullptr}};
}

// Builds the tree from the inside out, topic before subject before class, since each level is
// copied into its parent. The counts are written by hand and must be kept equal to the length of
// the array beside them.
Json classTree(const RecordedRequest& r, bool withDownloadDemo) {
  Json fractions{{"id", 301},
                 {"title", "Fractions"},
                 {"notes", demoFileJson(r, 102)},
                 {"syllabus", demoFileJson(r, 104)},
                 {"lessons_count", 2},
                 {"lessons", Json::array({classLesson(r, 9001, "What is a fraction?", 101),
                                          classLesson(r, 9002, "Decimals", 103)})}};
  Json maths{{"id", 21}, {"name", "Mathematics"}, {"topics_count", 1}, {"topics", Json::array({fractions})}};
  // Subjects and classes without content send an empty array, so the key is there in every entry.
  Json science{{"id", 22}, {"name", "Science"}, {"topics_count", 0}, {"topics", Json::array()}};
  Json classes =
      Json::array({Json{{"id", 7},
                        {"name", "Grade 4"},
                        {"subjects_count", 2},
                        {"subjects", Json::array({maths, science})}},
                   Json{{"id", 8}, {"name", "Grade 5"}, {"subjects_count", 0}, {"subjects", Json::array()}}});
  // Gets the array by reference and works on it in place, so the fixed classes must be in it by
  // now. The download class is pushed last and ends the list.
  addLegacyDemoTree(classes, r);
  if (withDownloadDemo) classes.push_back(downloadDemoClass(r));
  return classes;
}

}  // namespace

void registerClassRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/api/classes/with/subjects", [&model](const RecordedRequest& request) {
    if (!model.userFor(request)) return unauthenticated();
    // downloadDemo is read on each request, so switching it after registration takes effect with
    // the next answer.
    return jsonReply(200, Json{{"data", classTree(request, model.downloadDemo)}}.dump());
  });
}

}  // namespace ovk::dev
