// Public promotions of the programmes (no token needed) and their
// categories, filtered by the query keys the client sends.
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

namespace ovk::dev {
namespace {

using Json = nlohmann::ordered_json;

// An item has either a file or a body; the empty one is left out of the reply.
struct DemoPromotion {
  int id;
  // The media type and both codes are compared exactly with the query values, so their case
  // matters. A categoryCode must also equal a DemoCategory's code, or the item is sent with an
  // empty category list.
  std::string title, mediaType, trackCode, categoryCode;
  std::string file;  // a demo media file, for audio and video
  std::string body;  // the text of a text promotion
};

struct DemoCategory {
  int id;
  std::string code, name;
};

const std::vector<DemoCategory>& categories() {
  static const std::vector<DemoCategory> list{
      {1, "STEM", "Science and maths"}, {2, "LANG", "Languages"}, {3, "CAREERS", "Careers and guidance"}};
  return list;
}

// Items over both tracks, the three categories and the media kinds the demo
// can serve (its generated audio and texts; there is no demo video).
const std::vector<DemoPromotion>& promotions() {
  // Replies keep this order, so a small limit returns the earliest matching rows.
  static const std::vector<DemoPromotion> list{
      {1, "Fractions in two minutes", "AUDIO", "SECONDARY", "STEM", "lesson-1.wav", ""},
      {2, "How plants feed", "AUDIO", "SECONDARY", "STEM", "lesson-3.wav", ""},
      {3, "Why our lessons work", "TEXT", "SECONDARY", "LANG", "",
       "Short lessons with audio and notes, a PIN for every learner and progress you can follow."},
      {4, "Learning Kiswahili with stories", "AUDIO", "SECONDARY", "LANG", "lesson-3.wav", ""},
      {5, "Choosing a college course", "TEXT", "POST_SECONDARY", "CAREERS", "",
       "Compare programmes by their units and outlines before you pay, and renew only when you are ready."},
      {6, "Statistics for diploma students", "AUDIO", "POST_SECONDARY", "STEM", "lesson-1.wav", ""},
      {7, "Study plans that stick", "TEXT", "POST_SECONDARY", "CAREERS", "",
       "Twenty minutes a day, one topic at a time: the app remembers where you stopped."},
      {8, "Business English in practice", "TEXT", "POST_SECONDARY", "LANG", "",
       "Emails, reports and meetings, with short exercises after each lesson."},
  };
  return list;
}

// Shared by the category route and by each promotion, so both describe a category in the same
// form.
Json categoryJson(const DemoCategory& c) { return Json{{"id", c.id}, {"code", c.code}, {"name", c.name}}; }

Json promotionJson(const DemoModel& model, const RecordedRequest& request, const DemoPromotion& p) {
  Json out{{"id", p.id}, {"title", p.title}, {"media_type", p.mediaType}, {"caption", p.title}};
  if (!p.file.empty()) {
    const DemoMediaFile* f = model.mediaFile(p.file);
    // When the model lacks the file, the type is null but the address is still sent.
    out["content_type"] = f ? Json(f->contentType) : Json();
    out["signed_url"] = DemoModel::mediaUrl(request, p.file);
  }
  if (!p.body.empty()) out["body"] = p.body;
  // Sent as an array even though an item names a single category.
  Json list = Json::array();
  for (const auto& c : categories())
    if (c.code == p.categoryCode) list.push_back(categoryJson(c));
  out["categories"] = list;
  return out;
}

}  // namespace

void registerPromotionsRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/api/promotions", [&model](const RecordedRequest& request) {
    const auto media = request.queryParam("media_type");
    const auto track = request.queryParam("education_track_code");
    const auto category = request.queryParam("promotion_category_code");
    std::size_t limit = 100;
    // Five digits at most, and digits only, so stoul can neither throw nor overflow. "12a", "-5"
    // or an empty value leave the limit at 100, while "0" gives an empty list.
    if (const auto text = request.queryParam("limit");
        text && !text->empty() && text->size() < 6 &&
        text->find_first_not_of("0123456789") == std::string::npos)
      limit = std::stoul(*text);
    Json list = Json::array();
    for (const auto& p : promotions()) {
      // Counts the items accepted so far, not the rows read: the track POST_SECONDARY with limit 2
      // skips rows 1 to 4 and returns 5 and 6.
      if (list.size() >= limit) break;
      // An item must pass every filter given; an absent one lets all items through.
      if ((media && *media != p.mediaType) || (track && *track != p.trackCode) ||
          (category && *category != p.categoryCode))
        continue;
      list.push_back(promotionJson(model, request, p));
    }
    return jsonReply(200, Json{{"promotions", list}}.dump());
  });

  // Needs no model, since the categories are fixed, and it lists them even if no promotion uses
  // them.
  routes.get("/api/promotions/categories", [](const RecordedRequest&) {
    Json list = Json::array();
    for (const auto& c : categories()) list.push_back(categoryJson(c));
    return jsonReply(200, Json{{"categories", list}}.dump());
  });
}

}  // namespace ovk::dev
