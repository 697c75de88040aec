// The legacy flow's download demo: class 1 ("Grade 6", the "/download" page's
// class) with subject 1 ("Science") and subject 2 ("Mathematics"): topics
// with notes, quiz and syllabus PDFs and lessons with generated audio of a
// few MB, the build's demo video and short audio notes. One record has no
// download URL and one file answers 503 to its first request, so a retry
// can be watched.
#include "model/demo_video.h"
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace ovk::dev {
namespace {

using Json = nlohmann::ordered_json;

// One file of the demo, with its whole content held in memory. files() fills it by position, so a
// field added or moved here must be matched in each braced list there.
struct File {
  int id;
  std::string slug;
  std::string name;
  std::string mime;
  int typeId;  // 2 read notes, 3 audio, 4 video; 1 for the other documents
  std::string typeName;
  // When false, record() leaves "path" out of the JSON, while the file itself can still be fetched
  // by its slug.
  bool withUrl = true;
  // When true, downloadDemoFile() answers 503 until the model's busy flag has been set.
  bool busyFirst = false;
  std::string bytes;
};

std::string toneWav(double seconds, double frequency) { return makeWavTone(seconds, 22050, frequency); }

// The list is built on the first call and is constant after that, so pointers into it stay valid
// for the rest of the run. Tones, PDFs and the choice between video and tone for 607 are therefore
// made only once.
const std::vector<File>& files() {
  static const std::vector<File> list = [] {
    std::vector<File> f;
    const auto pdf = [&f](int id, const std::string& slug, const std::string& name,
                          std::vector<std::string> pages, int type, const std::string& typeName) {
      f.push_back({id, slug, name, "application/pdf", type, typeName, true, false, makePdf(pages)});
    };
    const auto audio = [&f](int id, const std::string& slug, const std::string& name, double seconds,
                            double frequency) {
      f.push_back({id, slug, name, "audio/wav", 3, "Audio", true, false, toneWav(seconds, frequency)});
    };
    pdf(601, "g6-plants-notes.pdf", "Plants notes", {"Plants", "Roots, stems and leaves"}, 2, "Read Notes");
    pdf(602, "g6-plants-quiz.pdf", "Plants quiz", {"Plants quiz", "1. What do roots do?"}, 1, "Document");
    pdf(603, "g6-plants-syllabus.pdf", "Plants syllabus", {"Syllabus: Plants"}, 1, "Document");
    audio(604, "g6-roots-lesson.wav", "Roots", 80, 262);
    audio(605, "g6-roots-notes.wav", "Roots audio notes", 8, 294);
    audio(606, "g6-leaves-lesson.wav", "Leaves", 70, 330);
    // The build's demo video when it made one, else a tone.
    if (demoVideoBytes().empty())
      audio(607, "g6-photosynthesis-lesson.wav", "Photosynthesis", 90, 349);
    else
      f.push_back({607, "g6-photosynthesis-lesson.mp4", "Photosynthesis", "video/mp4", 4, "Video", true,
                   false, demoVideoBytes()});
    pdf(611, "g6-animals-notes.pdf", "Animals notes", {"Animals", "Mammals, birds and insects"}, 2,
        "Read Notes");
    audio(612, "g6-mammals-lesson.wav", "Mammals", 60, 392);
    audio(613, "g6-birds-lesson.wav", "Birds", 50, 440);
    // back() is the entry just added, so this line has to stay directly below the call for 613;
    // the same holds for the busy mark on 614.
    f.back().withUrl = false;
    audio(614, "g6-insects-lesson.wav", "Insects", 40, 494);
    f.back().busyFirst = true;
    pdf(621, "g6-fractions-notes.pdf", "Fractions notes", {"Fractions", "Adding unlike fractions"}, 2,
        "Read Notes");
    audio(622, "g6-adding-fractions.wav", "Adding fractions", 45, 523);
    return f;
  }();
  return list;
}

// Gives a pointer into the static list, or null for an unknown id, which record() turns into a
// JSON null.
const File* downloadFileById(int id) {
  for (const auto& f : files())
    if (f.id == id) return &f;
  return nullptr;
}

// The JSON null for an unknown id is what downloadDemoRecord() tests to tell a missing record from
// a found one.
Json record(const RecordedRequest& r, int id) {
  const File* f = downloadFileById(id);
  if (!f) return nullptr;
  Json j{{"id", f->id},
         {"name", f->name},
         {"size", static_cast<std::int64_t>(f->bytes.size())},
         {"mime_type", f->mime},
         {"type", f->typeName},
         {"slug", f->slug},
         {"file_type", {{"id", f->typeId}, {"name", f->typeName}}}};
  if (f->withUrl) j["path"] = "http://" + r.header("Host").value_or("127.0.0.1") + "/files/" + f->slug;
  return j;
}

// An audioNotes of 0 means the lesson has none and gives null. The lesson's id doubles as the id
// of its classSubject, and the class is fixed to the one this demo serves.
Json downloadLesson(const RecordedRequest& r, int id, const std::string& title, int media, int audioNotes) {
  return Json{{"id", id},
              {"title", title},
              {"type", "lesson"},
              {"media", record(r, media)},
              {"audio_notes", audioNotes ? record(r, audioNotes) : Json(nullptr)},
              {"classSubject", {{"id", id}, {"class", {{"id", 1}, {"name", "Grade 6"}}}}}};
}

// A quiz or syllabus of 0 gives null. A quiz takes its file's id as its own: 602 becomes a quiz
// with id 602 holding record 602.
Json downloadTopic(const RecordedRequest& r, int id, const std::string& title, int notes, int quiz,
                   int syllabus, Json lessons) {
  Json t{{"id", id}, {"title", title}, {"notes", record(r, notes)}};
  t["quiz"] = quiz ? Json{{"id", quiz}, {"file", record(r, quiz)}} : Json(nullptr);
  t["syllabus"] = syllabus ? record(r, syllabus) : Json(nullptr);
  // The count has to be taken before the next line moves the lessons away.
  t["lessons_count"] = lessons.size();
  t["lessons"] = std::move(lessons);
  return t;
}

}  // namespace

// The tree is built anew for each request, because the file links in it carry that request's host.
Json downloadDemoClass(const RecordedRequest& r) {
  Json plants = downloadTopic(
      r, 1101, "Plants", 601, 602, 603,
      Json::array({downloadLesson(r, 11001, "Roots", 604, 605), downloadLesson(r, 11002, "Leaves", 606, 0),
                   downloadLesson(r, 11003, "Photosynthesis", 607, 0)}));
  Json animals = downloadTopic(
      r, 1102, "Animals", 611, 0, 0,
      Json::array({downloadLesson(r, 11004, "Mammals", 612, 0), downloadLesson(r, 11005, "Birds", 613, 0),
                   downloadLesson(r, 11006, "Insects", 614, 0)}));
  Json fractions = downloadTopic(r, 1201, "Fractions", 621, 0, 0,
                                 Json::array({downloadLesson(r, 12001, "Adding fractions", 622, 0)}));
  // The counts here and below are written by hand and must be changed together with the arrays
  // they describe.
  Json science{
      {"id", 1}, {"name", "Science"}, {"topics_count", 2}, {"topics", Json::array({plants, animals})}};
  Json maths{{"id", 2}, {"name", "Mathematics"}, {"topics_count", 1}, {"topics", Json::array({fractions})}};
  return Json{
      {"id", 1}, {"name", "Grade 6"}, {"subjects_count", 2}, {"subjects", Json::array({science, maths})}};
}

// Looks the id up in the whole file list and wraps the record in "data". An unknown id gives no
// reply, which leaves the answer to the caller.
std::optional<Reply> downloadDemoRecord(const RecordedRequest& request, int id) {
  const Json j = record(request, id);
  if (j.is_null()) return std::nullopt;
  return jsonReply(200, Json{{"data", j}}.dump());
}

std::optional<Reply> downloadDemoFile(DemoModel& model, const std::string& slug) {
  for (const auto& f : files()) {
    if (f.slug != slug) continue;
    // The flag lives in the model because the file list is constant. It is one flag for the whole
    // demo, so a second file marked busyFirst would share its single 503 with 614. Only fetching
    // the file sets it; reading its record does not.
    if (f.busyFirst && !model.downloadDemoAnsweredBusy) {
      model.downloadDemoAnsweredBusy = true;
      return messageReply(503, "Service Unavailable");
    }
    Reply reply = Reply::text(200, f.bytes, f.mime);
    reply.honourRanges = true;
    return reply;
  }
  return std::nullopt;
}

}  // namespace ovk::dev
