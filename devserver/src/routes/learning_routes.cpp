// The learner's road: catalogue lookups (public), the curriculum of a unit
// and topic with the profile's progress, position reports with history and
// last activity, bookmarks, and the account's profiles with their PINs and
// qualifications. Every profile route answers only for the signed-in
// user's own profiles (404 for another's).
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ovk::dev {
namespace {

using Json = nlohmann::ordered_json;

// A text field of a body, or nothing when it is absent or not a text.
std::optional<std::string> textField(const Json& body, const char* key) {
  // find() on a body that is not a JSON object gives end(), so an array or a bare value reads as
  // an absent field.
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Reply notFound(const char* what) { return messageReply(404, std::string(what) + " not found."); }

// A decimal id of a path or query; -1 for anything else.
int idOf(const std::optional<std::string>& text) {
  // Nine digits at most keep the value at or below 999999999, which fits a 32-bit int, so stoi
  // below cannot go out of range.
  if (!text || text->empty() || text->size() > 9) return -1;
  // stoi alone would accept "+7", " 7" or "7x"; this check turns them all into -1. Leading zeros
  // pass, so "007" is 7.
  if (!std::all_of(text->begin(), text->end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stoi(*text);
}

// Linear search for the first item with this id, null when there is none. The pointer leads into
// the vector itself and is good only until that vector changes.
template <typename T>
const T* byId(const std::vector<T>& items, int id) {
  for (const auto& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// Builds codes for records whose code comes from their id: prefix "U" and id 12 give "U12". Levels
// and programmes store a code of their own instead.
std::string codeOf(const char* prefix, int id) { return prefix + std::to_string(id); }

// --- catalogue JSON ---------------------------------------------------------

const DemoProgram* programOfLevel(const DemoModel& model, int levelId) {
  // The link is kept on the programme's side, as a list of level ids, so finding a level's
  // programme means searching the programmes. The first one that lists the level wins; null means
  // none does.
  for (const auto& p : model.learning.programs)
    if (std::find(p.levelIds.begin(), p.levelIds.end(), levelId) != p.levelIds.end()) return &p;
  return nullptr;
}

Json trackJson(const DemoEducationTrack& t) { return Json{{"id", t.id}, {"code", t.code}, {"name", t.name}}; }

// The track's id is always given, but the nested track appears only when that id is found in the
// catalogue.
Json certificationJson(const DemoModel& model, const DemoCertification& c) {
  Json out{{"id", c.id}, {"code", c.code}, {"name", c.name}, {"education_track_id", c.educationTrackId}};
  if (const auto* t = byId(model.learning.educationTracks, c.educationTrackId))
    out["education_track"] = trackJson(*t);
  return out;
}

// Nests the certification, which in turn nests its education track, so one programme record
// carries the whole path above it.
Json programJson(const DemoModel& model, const DemoProgram& p) {
  Json out{{"id", p.id}, {"code", p.code}, {"name", p.name}, {"certification_id", p.certificationId}};
  if (const auto* c = byId(model.learning.certifications, p.certificationId))
    out["certification"] = certificationJson(model, *c);
  return out;
}

// A level that no programme lists gets a null program_id rather than losing the key.
Json levelJson(const DemoModel& model, const DemoLevel& level) {
  const DemoProgram* program = programOfLevel(model, level.id);
  return Json{{"id", level.id},
              {"code", level.code},
              {"name", level.name},
              {"program_id", program ? Json(program->id) : Json()}};
}

// Keeps the model's lesson order, which topicMedia() relies on to find the first lesson with
// notes. The pointers lead into model.lessons and must not outlive a change to it.
std::vector<const DemoLesson*> lessonsOfTopic(const DemoModel& model, int topicId) {
  std::vector<const DemoLesson*> out;
  for (const auto& l : model.lessons)
    if (l.topicId == topicId) out.push_back(&l);
  return out;
}

// Lessons come topic by topic, in the order of the model's topics, not in the order of the lesson
// list.
std::vector<const DemoLesson*> lessonsOfUnit(const DemoModel& model, int unitId) {
  std::vector<const DemoLesson*> out;
  for (const auto& t : model.topics) {
    if (t.unitId != unitId) continue;
    for (const auto* l : lessonsOfTopic(model, t.id)) out.push_back(l);
  }
  return out;
}

// Used for lessons that have no media list of their own. Whatever is not "audio" counts as notes.
const char* mediaTypeOf(const DemoLesson& lesson) {
  return lesson.mediaType == "audio" ? "AUDIO" : "READ_NOTES";
}

// All six keys are present even at zero. Two lessons, one without a list and of type "audio", the
// other listing AUDIO and VIDEO, give AUDIO 2, VIDEO 1 and zeros elsewhere.
Json mediaSummary(const std::vector<const DemoLesson*>& lessons) {
  Json out{{"READ_NOTES", 0}, {"READ_NOTES_AI", 0}, {"AUDIO", 0},
           {"AUDIO_AI", 0},   {"VIDEO", 0},         {"VIDEO_AI", 0}};
  const auto count = [&out](const std::string& type) {
    // A type outside the six keys is skipped, so that a medium in the model cannot add a key to
    // the summary.
    if (out.contains(type)) out[type] = out[type].get<int>() + 1;
  };
  for (const auto* l : lessons) {
    // A lesson without a list counts as one medium, matching the single entry that lessonMedia()
    // gives for it.
    if (l->media.empty()) count(mediaTypeOf(*l));
    for (const auto& m : l->media) count(m.mediaType);
  }
  return out;
}

// Describes one file for the client. A null mediaType leaves the media_type key out, and a file
// the model does not hold still gets an entry, with null type and size.
Json fileJson(const DemoModel& model, const RecordedRequest& request, const std::string& id,
              const char* mediaType, const std::string& file) {
  const DemoMediaFile* f = model.mediaFile(file);
  Json out{{"id", id}};
  if (mediaType) out["media_type"] = mediaType;
  out["content_type"] = f ? Json(f->contentType) : Json();
  out["original_filename"] = file;
  // An announced size replaces the real one: a file of 900 bytes announced as 500 is reported as
  // 500. A negative announcement reports the size as null, as for a file the model does not hold.
  const auto announced = model.announcedSizes.find(file);
  if (!f || (announced != model.announcedSizes.end() && announced->second < 0))
    out["file_size"] = Json();
  else
    out["file_size"] =
        announced != model.announcedSizes.end() ? Json(announced->second) : Json(f->bytes.size());
  out["signed_url"] = DemoModel::mediaUrl(request, file);
  return out;
}

// A list of media gets the ids "<prefix><owner id>-<n>", counted from 1.
Json mediaList(const DemoModel& model, const RecordedRequest& request, const std::string& prefix, int ownerId,
               const std::vector<DemoMedium>& media) {
  // The numbers follow the position in the list, so the second medium of lesson 7 is "m-7-2" and
  // reordering a lesson's media changes their ids.
  Json out = Json::array();
  for (std::size_t i = 0; i < media.size(); ++i)
    out.push_back(fileJson(model, request, prefix + std::to_string(ownerId) + "-" + std::to_string(i + 1),
                           media[i].mediaType.c_str(), media[i].file));
  return out;
}

// A lesson with a media list gets numbered ids such as "m-7-1"; one with a single file gets plain
// "m-7". The result is an array in both cases.
Json lessonMedia(const DemoModel& model, const RecordedRequest& request, const DemoLesson& lesson) {
  if (!lesson.media.empty()) return mediaList(model, request, "m-", lesson.id, lesson.media);
  return Json::array(
      {fileJson(model, request, "m-" + std::to_string(lesson.id), mediaTypeOf(lesson), lesson.mediaFile)});
}

// The summary counts the media of all lessons under all topics of the unit, so it is worked out
// again on each call.
Json unitJson(const DemoModel& model, const DemoUnit& unit) {
  return Json{{"id", unit.id},
              {"code", codeOf("U", unit.id)},
              {"name", unit.name},
              {"program_level_id", unit.levelId},
              {"media_summary", mediaSummary(lessonsOfUnit(model, unit.id))}};
}

// How far a report got through its lesson, 0 to 1.
double doneShare(const DemoLessonProgress& p) {
  // Completion wins over the position, so a finished lesson that is opened again from the start
  // still counts as 1.
  if (p.completed) return 1;
  // Without a usable duration no share can be worked out, and this test also keeps the division
  // below from dividing by zero.
  if (!p.duration || *p.duration <= 0) return 0;
  // Position 30 of 120 gives 0.25. A position past the end, such as 150 of 120, is held at 1, and
  // a negative one at 0.
  return std::clamp(p.position / *p.duration, 0.0, 1.0);
}

// Returns the first report that fits; savePosition() updates an existing row rather than adding a
// second for the same profile and lesson. Null means the lesson was never reported.
const DemoLessonProgress* progressOf(const DemoModel& model, const std::string& profileId, int lessonId) {
  for (const auto& p : model.learning.progress)
    if (p.profileId == profileId && p.lessonId == lessonId) return &p;
  return nullptr;
}

// Lessons without a report count only in the total. With three lessons, one completed, one at 30
// of 120 and one untouched, the result is completed 1, total 3 and fractional_completed 1.25.
Json topicProgress(const DemoModel& model, const std::string& profileId, int topicId) {
  const auto lessons = lessonsOfTopic(model, topicId);
  int completed = 0;
  double fractional = 0;
  for (const auto* l : lessons) {
    if (const auto* p = progressOf(model, profileId, l->id)) {
      completed += p->completed ? 1 : 0;
      fractional += doneShare(*p);
    }
  }
  return Json{{"completed", completed}, {"total", lessons.size()}, {"fractional_completed", fractional}};
}

// The topic's syllabus: the notes of its first lesson that has some.
Json topicMedia(const DemoModel& model, const RecordedRequest& request, int topicId) {
  // Media set on the topic itself come first; the lesson notes are only the fallback for a topic
  // with none. An unknown topic id also falls through and ends in an empty array.
  if (const DemoTopic* topic = byId(model.topics, topicId); topic && !topic->media.empty())
    return mediaList(model, request, "t-", topicId, topic->media);
  Json media = Json::array();
  for (const auto* l : lessonsOfTopic(model, topicId)) {
    if (l->notesFile.empty()) continue;
    // The id needs no running number, since the loop stops after the first notes file and a topic
    // gets at most one such entry.
    media.push_back(fileJson(model, request, "s-" + std::to_string(topicId), "SYLLABUS", l->notesFile));
    break;
  }
  return media;
}

// Without a profileId the progress key is left out altogether. Nothing here checks whose profile
// it is, so the caller has to do that before passing one in.
Json topicJson(const DemoModel& model, const RecordedRequest& request, const DemoTopic& topic,
               const std::optional<std::string>& profileId) {
  const auto lessons = lessonsOfTopic(model, topic.id);
  Json out{{"id", topic.id},
           {"code", codeOf("T", topic.id)},
           {"name", topic.name},
           {"unit_id", topic.unitId},
           {"lessons_count", lessons.size()},
           {"media_summary", mediaSummary(lessons)},
           {"media", topicMedia(model, request, topic.id)}};
  if (profileId) out["progress"] = topicProgress(model, *profileId, topic.id);
  return out;
}

Json lessonJson(const DemoModel& model, const RecordedRequest& request, const DemoLesson& lesson) {
  return Json{{"id", lesson.id},
              {"code", codeOf("L", lesson.id)},
              {"name", lesson.name},
              {"topic_id", lesson.topicId},
              {"media", lessonMedia(model, request, lesson)}};
}

// id, code and name of a catalogue record.
template <typename T>
Json named(const T* record, const char* prefix) {
  // A missing record becomes an empty object, to which lessonChain() can still add the next link.
  if (!record) return Json::object();
  return Json{{"id", record->id}, {"code", codeOf(prefix, record->id)}, {"name", record->name}};
}

// A lesson with its topic, unit, level and programme nested inside.
Json lessonChain(const DemoModel& model, int lessonId) {
  // Each parent is looked up only when its child was found, so one broken link leaves empty
  // objects from there upwards instead of following a null pointer. An unknown lesson gives a JSON
  // null, which lastActivityJson() tests for.
  const DemoLesson* lesson = byId(model.lessons, lessonId);
  if (!lesson) return nullptr;
  const DemoTopic* topic = byId(model.topics, lesson->topicId);
  const DemoUnit* unit = topic ? byId(model.units, topic->unitId) : nullptr;
  const DemoLevel* level = unit ? byId(model.levels, unit->levelId) : nullptr;
  // Levels and programmes are written out by hand because they carry a stored code, while named()
  // would make one from the id.
  Json levelOut =
      level ? Json{{"id", level->id}, {"code", level->code}, {"name", level->name}} : Json::object();
  if (const DemoProgram* program = level ? programOfLevel(model, level->id) : nullptr)
    levelOut["program"] = Json{{"id", program->id}, {"code", program->code}, {"name", program->name}};
  // The nesting is built from the innermost object outwards. Each assignment copies, so a level
  // must be complete, programme included, before it goes into its unit, and likewise the unit
  // before it goes into the topic.
  Json unitOut = named(unit, "U");
  unitOut["program_level"] = levelOut;
  Json topicOut = named(topic, "T");
  topicOut["unit"] = unitOut;
  Json out = named(lesson, "L");
  out["topic"] = topicOut;
  return out;
}

// --- profiles -------------------------------------------------------------

DemoProfile* ownProfile(DemoModel& model, const DemoUser& user, const std::string& id) {
  // Id and owner are tested together, so a caller cannot tell another user's profile from one that
  // does not exist. The pointer allows changes and is good until a profile is added or removed.
  for (auto& p : model.profiles)
    if (p.id == id && p.userId == user.id) return &p;
  return nullptr;
}

// Runs `handle` with the signed-in user's own profile named by `id`.
template <typename Handle>
Reply withProfile(DemoModel& model, const RecordedRequest& request, const std::string& id, Handle handle) {
  // Sign-in is checked first, then ownership, and `handle` runs only when both hold. It receives
  // the stored profile, not a copy, so its changes last; it must not add profiles to the model
  // while it uses that reference.
  const DemoUser* user = model.userFor(request);
  if (!user) return unauthenticated();
  DemoProfile* profile = ownProfile(model, *user, id);
  if (!profile) return notFound("Profile");
  return handle(*profile);
}

// Tells only whether a PIN is set and since when; the PIN itself stays out of the answer.
Json profileJson(const DemoProfile& p) {
  Json out{{"id", p.id}, {"name", p.name}, {"has_pin", p.pin.has_value()}};
  out["pin_set_at"] = p.pin ? Json(p.pinSetAt) : Json();
  return out;
}

// The id is derived from the profile's rather than looked up: "p-12" gives "pq-12", and an id
// without the prefix, such as "abc", gives "pq-abc". Subscriptions are matched to profiles through
// this same rule, so changing it would detach them.
std::string qualificationIdOf(const std::string& profileId) {
  return profileId.rfind("p-", 0) == 0 ? "pq-" + profileId.substr(2) : "pq-" + profileId;
}

// Gathers what a profile's card shows: programme, lesson progress and subscription. The programme
// and subscription keys are left out when there is nothing to show.
Json cardJson(const DemoModel& model, const DemoProfile& p) {
  Json card{{"profile", profileJson(p)}};
  if (const DemoProgram* program = programOfLevel(model, p.levelId)) {
    // Units are counted over all levels of the programme, whereas the lesson progress below covers
    // only the profile's current level.
    int units = 0;
    for (int levelId : program->levelIds)
      units += static_cast<int>(std::count_if(model.units.begin(), model.units.end(),
                                              [levelId](const DemoUnit& u) { return u.levelId == levelId; }));
    card["program"] =
        Json{{"id", program->id}, {"code", program->code}, {"name", program->name}, {"units_count", units}};
  }
  int completed = 0, total = 0;
  for (const auto& l : model.lessons) {
    const DemoTopic* t = byId(model.topics, l.topicId);
    const DemoUnit* u = t ? byId(model.units, t->unitId) : nullptr;
    // Skips lessons of other levels and also those whose topic or unit cannot be found, so they
    // weigh on neither number.
    if (!u || u->levelId != p.levelId) continue;
    ++total;
    const auto* done = progressOf(model, p.id, l.id);
    completed += done && done->completed ? 1 : 0;
  }
  card["progress"] = Json{{"completed_lessons", completed}, {"total_lessons", total}};
  // The loop does not stop at the first match, so when several succeeded subscriptions belong to
  // the profile, the last in the list is the one shown.
  for (const auto& s : model.subscriptions) {
    if (s.profileQualificationId != qualificationIdOf(p.id) || s.state != "succeeded") continue;
    // A paid subscription whose end has passed is shown as expired.
    const long long untilEnd = secondsUntil(s.endDate);
    // An empty end date means a subscription without an end: it is active, with a null end_date
    // and 0 days remaining.
    const bool running = s.endDate.empty() || untilEnd > 0;
    // Whole days, rounded down: 200000 seconds give 2, and less than a day gives 0 while the
    // status is still active. The lower bound of 0 keeps an expired one from showing negative
    // days.
    const long long left = s.endDate.empty() ? 0 : std::max(0LL, untilEnd / 86400);
    card["subscription"] = Json{{"id", s.id},
                                {"plan", s.plan},
                                {"status", running ? "active" : "expired"},
                                {"start_date", s.createdAt},
                                {"end_date", s.endDate.empty() ? Json() : Json(s.endDate)},
                                {"auto_renew", true},
                                {"days_remaining", left},
                                {"source", "individual"}};
  }
  // A school's student without a subscription of their own is covered by
  // the school's.
  const DemoUser* owner = nullptr;
  for (const auto& u : model.users)
    if (u.id == p.userId) owner = &u;
  // Any subscription set by the loop above rules this out, an expired one included, so this test
  // must come after it.
  if (!card.contains("subscription") && owner && owner->schoolId) {
    // Both dates are worked out from the present moment on each request, so the cover always began
    // 30 days ago and has 150 days left.
    card["subscription"] = Json{{"id", "school-" + std::to_string(*owner->schoolId)},
                                {"plan", "school"},
                                {"status", "active"},
                                {"start_date", isoFromNow(-30 * 86400LL)},
                                {"end_date", isoFromNow(150 * 86400LL)},
                                {"auto_renew", true},
                                {"days_remaining", 150},
                                {"source", "school"}};
  }
  return card;
}

// The PIN is handled as text, so "0042" keeps its zeros. An absent value is refused too, which
// lets callers dereference the PIN once this has passed.
bool isPin(const std::optional<std::string>& pin) {
  return pin && pin->size() == 4 &&
         std::all_of(pin->begin(), pin->end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// The order of the checks matters. The lock comes first, so even the right PIN is refused while it
// lasts; a missing or malformed PIN is answered before the comparison and does not use up an
// attempt.
Reply verifyPin(DemoModel& model, DemoProfile& profile, const RecordedRequest& request) {
  // The first try for a profile creates its empty record here. Being a reference, it lets the
  // assignments below change the stored counter.
  DemoPinAttempts& attempts = model.learning.pinAttempts[profile.id];
  const long long now = nowSeconds();
  if (attempts.lockedUntil > now) {
    return jsonReply(429, Json{{"message", "Too many attempts. Try again later."},
                               {"retry_after", attempts.lockedUntil - now}}
                              .dump());
  }
  if (!profile.pin) return messageReply(409, "This profile has no PIN yet.");
  const auto pin = textField(objectBody(request), "pin");
  if (!isPin(pin)) return validationReply("pin", "The PIN must be 4 digits.");
  if (*pin == *profile.pin) {
    // A correct PIN clears earlier misses, so only misses since the last success add up.
    attempts = {};
    return jsonReply(200, Json{{"verified", true}}.dump());
  }
  // The miss that reaches the limit is already answered with 429. Were the limit 3, the first two
  // misses would give 401 with 2 and then 1 attempts remaining, and the third would lock the
  // profile.
  if (++attempts.failures >= DemoLearning::kPinAttempts) {
    // The counter goes back to zero as the lock starts, so the profile has its full number of
    // attempts again when the lock ends.
    attempts = {0, now + DemoLearning::kPinLockSeconds};
    return jsonReply(429, Json{{"message", "Too many attempts. Try again later."},
                               {"retry_after", DemoLearning::kPinLockSeconds}}
                              .dump());
  }
  return jsonReply(401, Json{{"message", "Incorrect PIN."},
                             {"attempts_remaining", DemoLearning::kPinAttempts - attempts.failures}}
                            .dump());
}

void registerProfileRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/api/profiles/cards", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    Json cards = Json::array();
    // An account without profiles gets an empty list, not an error.
    for (const auto& p : model.profiles)
      if (p.userId == user->id) cards.push_back(cardJson(model, p));
    return jsonReply(200, Json{{"cards", cards}}.dump());
  });

  routes.post("/api/profiles", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    const std::string name = textField(objectBody(request), "name").value_or("");
    if (name.empty()) return validationReply("name", "The name field is required.");
    DemoProfile profile;
    // Starts at the number of profiles plus one and moves on while the id is taken. With p-1 and
    // p-3 present it tries p-3 first, finds it in use and settles on p-4.
    for (int n = static_cast<int>(model.profiles.size()) + 1;; ++n) {
      profile.id = "p-" + std::to_string(n);
      if (std::none_of(model.profiles.begin(), model.profiles.end(),
                       [&](const DemoProfile& p) { return p.id == profile.id; }))
        break;
    }
    profile.userId = user->id;
    profile.name = name;
    // A new profile starts on the first level of the catalogue until a qualification moves it; 0
    // stands for an empty catalogue.
    profile.levelId = model.levels.empty() ? 0 : model.levels.front().id;
    // This may move the stored profiles in memory, so pointers to them from before are no longer
    // good. The reply is written from the local copy.
    model.profiles.push_back(profile);
    return jsonReply(201, Json{{"profile", profileJson(profile)}}.dump());
  });

  routes.post("/api/profiles/select", [&model](const RecordedRequest& request) {
    const auto id = textField(objectBody(request), "profile_id");
    if (!id) return validationReply("profile_id", "The profile id field is required.");
    return withProfile(model, request, *id, [&](DemoProfile& profile) {
      // The number comes from the counter that history entries and bookmarks also draw on, so
      // selecting the same profile twice gives two different tokens.
      const std::string token = "profile-" + profile.id + "-" + std::to_string(++model.learning.nextId);
      return jsonReply(200, Json{{"token", token}, {"profile", profileJson(profile)}}.dump());
    });
  });

  routes.post("/api/profiles/:id/pin", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
      const Json body = objectBody(request);
      const auto pin = textField(body, "pin");
      if (!isPin(pin)) return validationReply("pin", "The PIN must be 4 digits.");
      // Setting a first PIN needs no current_pin; replacing one does. Two optionals are compared
      // here, so an absent current_pin differs from the stored PIN and is refused.
      if (profile.pin && textField(body, "current_pin") != profile.pin)
        return validationReply("current_pin", "The current PIN is incorrect.");
      // Has to be read before the PIN is stored below, since it decides between 201 for a first
      // PIN and 200 for a changed one.
      const bool first = !profile.pin;
      profile.pin = *pin;
      profile.pinSetAt = isoFromNow(0);
      // A new PIN starts with a clean count, which also lifts a lock still running for the old
      // one.
      model.learning.pinAttempts.erase(profile.id);
      return jsonReply(first ? 201 : 200,
                       Json{{"message", "PIN saved."}, {"profile", profileJson(profile)}}.dump());
    });
  });

  routes.post("/api/profiles/:id/verify-pin", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"),
                       [&](DemoProfile& profile) { return verifyPin(model, profile, request); });
  });

  routes.del("/api/profiles/:id/pin", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
      // Removing a PIN that is not there counts as success, so the request can be repeated without
      // an error.
      if (!profile.pin) return messageReply(200, "This profile has no PIN.");
      if (textField(objectBody(request), "current_pin") != profile.pin)
        return validationReply("current_pin", "The current PIN is incorrect.");
      profile.pin.reset();
      profile.pinSetAt.clear();
      return messageReply(200, "PIN removed.");
    });
  });

  // A profile holds one qualification at a time: the new one replaces what was there. Only the
  // programme code is checked against the catalogue; the track and certification codes are stored
  // as sent.
  routes.post("/api/profiles/:id/qualifications", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
      const Json body = objectBody(request);
      const auto programCode = textField(body, "program_code");
      const DemoProgram* program = nullptr;
      for (const auto& p : model.learning.programs)
        if (programCode && p.code == *programCode) program = &p;
      // An absent code and an unknown one end in the same answer, and the old qualification is
      // still untouched at this point.
      if (!program) return validationReply("program_code", "The selected program code is invalid.");
      auto& list = model.learning.qualifications;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const DemoQualification& q) { return q.profileId == profile.id; }),
                 list.end());
      list.push_back({qualificationIdOf(profile.id), profile.id, textField(body, "education_track_code"),
                      textField(body, "certification_code"), program->code});
      // The profile moves to the programme's first level, which changes the programme and the
      // lesson totals on its card. A programme without levels leaves it where it was.
      if (!program->levelIds.empty()) profile.levelId = program->levelIds.front();
      // The reference is taken only after the push, because adding to the list may move its
      // elements.
      const DemoQualification& q = list.back();
      Json item{{"id", q.id}, {"profile_id", q.profileId}, {"program_code", q.programCode}};
      item["education_track_code"] = q.educationTrackCode ? Json(*q.educationTrackCode) : Json();
      item["certification_code"] = q.certificationCode ? Json(*q.certificationCode) : Json();
      return jsonReply(201, Json{{"qualifications", Json::array({item})}}.dump());
    });
  });
}

// --- catalogue and curriculum ------------------------------------------------

void registerCatalogueRoutes(RouteTable& routes, DemoModel& model) {
  routes.get("/api/lookups/education-tracks", [&model](const RecordedRequest&) {
    Json list = Json::array();
    for (const auto& t : model.learning.educationTracks) list.push_back(trackJson(t));
    return jsonReply(200, Json{{"education_tracks", list}}.dump());
  });

  routes.get("/api/lookups/certifications", [&model](const RecordedRequest& request) {
    // Without the parameter all certifications are listed. A value that is not a decimal id
    // becomes -1 and so filters like an id that matches nothing, rather than being ignored. The
    // programmes route below works the same way.
    const auto track = request.queryParam("education_track_id");
    Json list = Json::array();
    for (const auto& c : model.learning.certifications)
      if (!track || idOf(track) == c.educationTrackId) list.push_back(certificationJson(model, c));
    return jsonReply(200, Json{{"certifications", list}}.dump());
  });

  routes.get("/api/lookups/programs", [&model](const RecordedRequest& request) {
    const auto certification = request.queryParam("certification_id");
    Json list = Json::array();
    for (const auto& p : model.learning.programs)
      if (!certification || idOf(certification) == p.certificationId) list.push_back(programJson(model, p));
    return jsonReply(200, Json{{"programs", list}}.dump());
  });

  // Both filters may be given and then both must hold. The certification is reached through the
  // level's programme and compared by its code, not its id.
  routes.get("/api/lookups/program-levels", [&model](const RecordedRequest& request) {
    const auto programId = request.queryParam("program_id");
    const auto certificationCode = request.queryParam("certification_code");
    Json list = Json::array();
    for (const auto& level : model.levels) {
      const DemoProgram* program = programOfLevel(model, level.id);
      const DemoCertification* c =
          program ? byId(model.learning.certifications, program->certificationId) : nullptr;
      // A level without a programme is dropped only when a filter asks for one; an unfiltered
      // request still lists it.
      if (programId && (!program || idOf(programId) != program->id)) continue;
      if (certificationCode && (!c || c->code != *certificationCode)) continue;
      list.push_back(levelJson(model, level));
    }
    return jsonReply(200, Json{{"program_levels", list}}.dump());
  });

  routes.get("/api/lookups/units", [&model](const RecordedRequest& request) {
    const auto programId = request.queryParam("program_id");
    const auto levelId = request.queryParam("program_level_id");
    Json list = Json::array();
    for (const auto& unit : model.units) {
      const DemoProgram* program = programOfLevel(model, unit.levelId);
      // Units know only their level, so the programme filter goes through programOfLevel(), while
      // the level filter below compares directly.
      if (programId && (!program || idOf(programId) != program->id)) continue;
      if (levelId && idOf(levelId) != unit.levelId) continue;
      list.push_back(unitJson(model, unit));
    }
    return jsonReply(200, Json{{"units", list}}.dump());
  });

  routes.get("/api/lookups/topics", [&model](const RecordedRequest& request) {
    // Unlike the filters above, an absent unit_id does not mean all topics: it becomes -1, and the
    // list comes out empty for it.
    const int unitId = idOf(request.queryParam("unit_id"));
    Json list = Json::array();
    for (const auto& t : model.topics)
      if (t.unitId == unitId) list.push_back(topicJson(model, request, t, std::nullopt));
    return jsonReply(200, Json{{"topics", list}}.dump());
  });

  routes.get("/api/curriculum/units/:id/topics", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    const DemoUnit* unit = byId(model.units, idOf(request.param("id")));
    if (!unit) return notFound("Unit");
    // The profile is optional, and without it the topics come without progress. If one is named,
    // the ownership check has to pass before topicJson() reads its reports.
    const auto profileId = request.queryParam("profile_id");
    if (profileId && !ownProfile(model, *user, *profileId)) return notFound("Profile");
    Json list = Json::array();
    for (const auto& t : model.topics)
      if (t.unitId == unit->id) list.push_back(topicJson(model, request, t, profileId));
    return jsonReply(200, Json{{"unit", unitJson(model, *unit)}, {"topics", list}}.dump());
  });

  routes.get("/api/curriculum/topics/:id/lessons", [&model](const RecordedRequest& request) {
    // Being signed in is enough here and for the notes below; lessons and notes are the same for
    // every profile.
    if (!model.userFor(request)) return unauthenticated();
    const DemoTopic* topic = byId(model.topics, idOf(request.param("id")));
    if (!topic) return notFound("Topic");
    Json list = Json::array();
    for (const auto* l : lessonsOfTopic(model, topic->id)) list.push_back(lessonJson(model, request, *l));
    return jsonReply(200, Json{{"lessons", list}}.dump());
  });

  routes.get("/api/curriculum/lessons/:id/notes", [&model](const RecordedRequest& request) {
    if (!model.userFor(request)) return unauthenticated();
    const DemoLesson* lesson = byId(model.lessons, idOf(request.param("id")));
    if (!lesson) return notFound("Lesson");
    // A lesson without notes is answered with an empty list, while 404 is kept for an unknown
    // lesson.
    Json list = Json::array();
    if (!lesson->notesFile.empty())
      list.push_back(fileJson(model, request, "n-" + std::to_string(lesson->id), nullptr, lesson->notesFile));
    return jsonReply(200, Json{{"notes", list}}.dump());
  });
}

// --- progress and history ----------------------------------------------------

Json historyJson(const DemoModel& model, const DemoLessonProgress& p) {
  Json row{{"id", p.id}, {"source", p.completed ? "completed" : "progress"}, {"completed", p.completed}};
  row["completed_at"] = p.completedAt.empty() ? Json() : Json(p.completedAt);
  row["last_activity_at"] = p.lastActivityAt;
  row["started_at"] = p.startedAt;
  // Only a position in seconds can stand for time spent, and its fraction is cut off: 90.7 becomes
  // 90. Any other unit gives 0.
  row["time_spent_seconds"] = p.positionUnit == "seconds" ? static_cast<long long>(p.position) : 0;
  // The share as a percentage, so 30 of 120 gives 25 and a completed lesson 100 whatever its
  // position.
  row["percent"] = doneShare(p) * 100;
  row["lesson"] = lessonChain(model, p.lessonId);
  return row;
}

Json lastActivityJson(const DemoModel& model, const DemoLessonProgress& p) {
  const Json chain = lessonChain(model, p.lessonId);
  if (chain.is_null()) return nullptr;
  // These references point into `chain`, which must stay alive until the result is built.
  const Json& topic = chain["topic"];
  const Json& unit = topic["unit"];
  // A copy, because the programme is taken out of it for the breadcrumb and the chain itself is
  // constant.
  Json level = unit["program_level"];
  level.erase("program");
  return Json{{"kind", "lesson"},
              {"at", p.lastActivityAt},
              {"completed", p.completed},
              {"lesson", {{"id", chain["id"]}, {"code", chain["code"]}, {"name", chain["name"]}}},
              {"breadcrumb",
               {{"topic", {{"id", topic["id"]}, {"code", topic["code"]}, {"name", topic["name"]}}},
                {"unit", {{"id", unit["id"]}, {"code", unit["code"]}, {"name", unit["name"]}}},
                {"level", level}}}};
}

// All required fields are checked before anything is stored, so a refused report leaves the
// earlier progress as it was. The profile must already have been checked, which withProfile() does
// for the route.
Reply savePosition(DemoModel& model, const DemoProfile& profile, const RecordedRequest& request) {
  const DemoLesson* lesson = byId(model.lessons, idOf(request.param("lesson")));
  if (!lesson) return notFound("Lesson");
  // The body has to be kept in a variable, since `position`, `duration` and `mark` below are
  // iterators into it.
  const Json body = objectBody(request);
  const auto position = body.find("position");
  if (position == body.end() || !position->is_number())
    return validationReply("position", "The position must be a number.");
  const auto unit = textField(body, "position_unit");
  if (!unit) return validationReply("position_unit", "The position unit field is required.");
  const auto media = textField(body, "media_id");
  if (!media) return validationReply("media_id", "The media id field is required.");
  // Duration and mark_completed are optional; a value of the wrong type is passed over further
  // down instead of being refused.
  const auto duration = body.find("duration");
  const auto mark = body.find("mark_completed");

  auto& all = model.learning.progress;
  auto it = std::find_if(all.begin(), all.end(), [&](const DemoLessonProgress& p) {
    return p.profileId == profile.id && p.lessonId == lesson->id;
  });
  // Remembered now because `it` is moved to the new row below, after which the two cases could no
  // longer be told apart.
  const bool created = it == all.end();
  const std::string now = isoFromNow(0);
  if (created) {
    DemoLessonProgress fresh;
    fresh.id = "h-" + std::to_string(model.learning.nextId++);
    fresh.profileId = profile.id;
    fresh.lessonId = lesson->id;
    fresh.startedAt = now;
    all.push_back(fresh);
    // Adding a row may move the whole list and make the old iterator useless, so it is set again
    // to the last element.
    it = all.end() - 1;
  }
  it->mediaId = *media;
  it->position = position->get<double>();
  it->positionUnit = *unit;
  // A report without a duration keeps the one from an earlier report, so the share can still be
  // worked out.
  if (duration != body.end() && duration->is_number()) it->duration = duration->get<double>();
  it->lastActivityAt = now;
  // A running number of all reports. History and last activity sort by it, which keeps their order
  // right even when two reports bear the same time.
  it->touched = ++model.learning.reports;
  // Completion is only ever switched on here: false or an absent mark does not undo it, and a
  // second true keeps the first completion time.
  if (mark != body.end() && mark->is_boolean() && mark->get<bool>() && !it->completed) {
    it->completed = true;
    it->completedAt = now;
  }
  return jsonReply(created ? 201 : 200, Json{{"progress", historyJson(model, *it)}}.dump());
}

void registerProgressRoutes(RouteTable& routes, DemoModel& model) {
  routes.post(
      "/api/progress/profiles/:id/lessons/:lesson/position", [&model](const RecordedRequest& request) {
        return withProfile(model, request, request.param("id"),
                           [&](DemoProfile& profile) { return savePosition(model, profile, request); });
      });

  routes.get("/api/progress/profiles/:id/history", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
      std::vector<const DemoLessonProgress*> rows;
      for (const auto& p : model.learning.progress)
        if (p.profileId == profile.id) rows.push_back(&p);
      // Sorts pointers, so the latest report comes first in the answer while the stored list keeps
      // its order.
      std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->touched > b->touched; });
      Json list = Json::array();
      for (const auto* p : rows) list.push_back(historyJson(model, *p));
      return jsonReply(200, Json{{"history", list}}.dump());
    });
  });

  routes.del("/api/progress/history/:id", [&model](const RecordedRequest& request) {
    const DemoUser* user = model.userFor(request);
    if (!user) return unauthenticated();
    auto& all = model.learning.progress;
    const auto it = std::find_if(all.begin(), all.end(), [&](const DemoLessonProgress& p) {
      // The path names no profile, so the owner is found through the entry itself. Another user's
      // entry fails this test and is answered like an unknown one.
      return p.id == request.param("id") && ownProfile(model, *user, p.profileId);
    });
    if (it == all.end()) return notFound("History entry");
    // History and progress are the same rows, so deleting an entry also takes the lesson out of
    // the topic and card totals, and the next report for it starts afresh with 201.
    all.erase(it);
    return messageReply(200, "History entry deleted.");
  });

  routes.get("/api/progress/profiles/:id/last", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
      // Stays null for a profile without reports, and the answer is then a null last_activity with
      // status 200.
      const DemoLessonProgress* last = nullptr;
      for (const auto& p : model.learning.progress)
        if (p.profileId == profile.id && (!last || p.touched > last->touched)) last = &p;
      return jsonReply(200, Json{{"last_activity", last ? lastActivityJson(model, *last) : Json()}}.dump());
    });
  });

  routes.get("/api/progress/profiles/:id/tree", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
      // The unit_id is required in effect: when absent it becomes -1, no unit is found and the
      // answer is 404.
      const DemoUnit* unit = byId(model.units, idOf(request.queryParam("unit_id")));
      if (!unit) return notFound("Unit");
      Json topics = Json::array();
      for (const auto& t : model.topics) {
        if (t.unitId != unit->id) continue;
        // Topics without a report are listed as well, with 0 completed out of their total.
        topics.push_back(Json{{"id", t.id},
                              {"code", codeOf("T", t.id)},
                              {"name", t.name},
                              {"progress", topicProgress(model, profile.id, t.id)}});
      }
      return jsonReply(200, Json{{"tree", {{"unit", named(unit, "U")}, {"topics", topics}}}}.dump());
    });
  });
}

// --- bookmarks -----------------------------------------------------------------

Json bookmarkJson(const DemoModel& model, const DemoBookmark& b) {
  return Json{{"id", b.id}, {"created_at", b.createdAt}, {"lesson", lessonChain(model, b.lessonId)}};
}

// The profile's bookmark of the lesson named by ":lesson"; the lesson must
// exist, the bookmark may not (`found` null).
template <typename Handle>
Reply withBookmark(DemoModel& model, const RecordedRequest& request, Handle handle) {
  // The checks run in the order sign-in, profile, lesson, so a handler can rely on all three and
  // has only the bookmark left to decide on.
  return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
    const DemoLesson* lesson = byId(model.lessons, idOf(request.param("lesson")));
    if (!lesson) return notFound("Lesson");
    // Points into the stored list, so a handler must not use it any more once it has added or
    // removed a bookmark.
    DemoBookmark* found = nullptr;
    for (auto& b : model.learning.bookmarks)
      if (b.profileId == profile.id && b.lessonId == lesson->id) found = &b;
    return handle(profile, *lesson, found);
  });
}

void registerBookmarkRoutes(RouteTable& routes, DemoModel& model) {
  const std::string one = "/api/bookmarks/profiles/:id/lessons/:lesson";
  routes.get(one, [&model](const RecordedRequest& request) {
    // A lesson without a bookmark is a normal answer here, false with status 200; only the removal
    // below treats it as 404.
    return withBookmark(model, request, [](DemoProfile&, const DemoLesson&, DemoBookmark* found) {
      return jsonReply(200, Json{{"bookmarked", found != nullptr}}.dump());
    });
  });

  routes.post(one, [&model](const RecordedRequest& request) {
    return withBookmark(
        model, request, [&](DemoProfile& profile, const DemoLesson& lesson, DemoBookmark* found) {
          // Repeating the request returns the existing bookmark with 200 and adds nothing, which
          // keeps a profile to one bookmark for each lesson added here.
          if (found) return jsonReply(200, Json{{"bookmark", bookmarkJson(model, *found)}}.dump());
          model.learning.bookmarks.push_back(
              {"b-" + std::to_string(model.learning.nextId++), profile.id, lesson.id, isoFromNow(0)});
          return jsonReply(201,
                           Json{{"bookmark", bookmarkJson(model, model.learning.bookmarks.back())}}.dump());
        });
  });

  routes.del(one, [&model](const RecordedRequest& request) {
    return withBookmark(model, request, [&](DemoProfile&, const DemoLesson&, DemoBookmark* found) {
      if (!found) return notFound("Bookmark");
      auto& all = model.learning.bookmarks;
      // The pointer's distance from the start of the data gives the index to erase. The remaining
      // bookmarks keep their order, which the listing below depends on.
      all.erase(all.begin() + (found - all.data()));
      return messageReply(200, "Bookmark removed.");
    });
  });

  // Newest first.
  routes.get("/api/bookmarks/profiles/:id", [&model](const RecordedRequest& request) {
    return withProfile(model, request, request.param("id"), [&](DemoProfile& profile) {
      Json list = Json::array();
      // New bookmarks are added at the end, so walking backwards gives the order without comparing
      // the created_at values.
      for (auto b = model.learning.bookmarks.rbegin(); b != model.learning.bookmarks.rend(); ++b)
        if (b->profileId == profile.id) list.push_back(bookmarkJson(model, *b));
      return jsonReply(200, Json{{"bookmarks", list}}.dump());
    });
  });
}

}  // namespace

// The handlers registered here keep a reference to the model, not a copy, so the model has to live
// as long as the route table can call them.
void registerLearningRoutes(RouteTable& routes, DemoModel& model) {
  registerCatalogueRoutes(routes, model);
  registerProfileRoutes(routes, model);
  registerProgressRoutes(routes, model);
  registerBookmarkRoutes(routes, model);
}

}  // namespace ovk::dev
