// The legacy flow's browsing demo: more topics for Grade 4's Mathematics, an
// English subject, and Grade 5 with two subjects. Topics carry notes, quiz
// and syllabus files; lessons come in every file type (2 read notes, 3
// audio, 4 video, 5 a worksheet), their titles out of order so the grid's
// sorting shows. Grade 4's Science keeps no topics (the no-topics page).
// The video lessons carry the build's demo video, or a tone without one.
#include "model/demo_video.h"
#include "routes/demo_files.h"
#include "routes/route_modules.h"

#include <nlohmann/json.hpp>

namespace ovk::dev {

// Declared in ovk::dev, ahead of the unnamed namespace, so it names the function that
// file_routes.cpp defines. Moved inside that namespace it would declare a separate, file-local
// function, and the calls below would not link.
nlohmann::ordered_json demoFileJson(const RecordedRequest& request, int id);  // file_routes.cpp

namespace {

using Json = nlohmann::ordered_json;

constexpr int kReadNotes = 2, kAudio = 3, kVideo = 4, kWorksheet = 5;

// Notes, quiz and syllabus documents keep the default type 5 as well; passing kReadNotes changes
// both the type number and the label to "Read Notes".
DemoFile pdf(int id, const std::string& slug, const std::string& name, std::vector<std::string> pages,
             int fileType = kWorksheet) {
  return {id,
          slug,
          name,
          "application/pdf",
          fileType == kReadNotes ? "Read Notes" : "Document",
          makePdf(pages),
          fileType};
}

// Called with kVideo, this labels the file "Video" while its content type stays audio/wav, because
// the bytes are still a WAV tone.
DemoFile tone(int id, const std::string& slug, const std::string& name, double frequency, int fileType,
              double seconds = 2.0) {
  return {id,
          slug,
          name,
          "audio/wav",
          fileType == kVideo ? "Video" : "Audio",
          makeWavTone(seconds, 8000, frequency),
          fileType};
}

// The slug comes without an extension since the bytes decide it: "volume-video" becomes
// "volume-video.mp4" with a demo video and "volume-video.wav" without. The frequency matters only
// for the tone.
DemoFile video(int id, const std::string& slug, const std::string& name, double frequency) {
  if (!demoVideoBytes().empty())
    return {id, slug + ".mp4", name, "video/mp4", "Video", demoVideoBytes(), kVideo};
  return tone(id, slug + ".wav", name, frequency, kVideo);
}

// A lesson with its media file and, when `audioNotes` is not 0, the notes
// document read along while that media (the narration) plays.
Json lesson(const RecordedRequest& r, int id, const std::string& title, int mediaFile, int audioNotes = 0) {
  // The audio_notes key is present either way: a lesson without a notes document carries null
  // there, not a missing key.
  return Json{{"id", id},
              {"title", title},
              {"type", "topic"},
              {"media", demoFileJson(r, mediaFile)},
              {"audio_notes", audioNotes ? demoFileJson(r, audioNotes) : Json()}};
}

// A topic with its documents (0: none) and lessons.
Json topic(const RecordedRequest& r, int id, const std::string& title, int notes, int quiz, int syllabus,
           Json lessons) {
  Json t{{"id", id}, {"title", title}};
  t["notes"] = notes ? demoFileJson(r, notes) : Json();
  // The quiz takes its file's id as its own, so quiz 202 wraps file 202. Notes and syllabus are
  // plain file objects without such a wrapper.
  t["quiz"] = quiz ? Json{{"id", quiz}, {"file", demoFileJson(r, quiz)}} : Json();
  t["syllabus"] = syllabus ? demoFileJson(r, syllabus) : Json();
  // The count has to be read before the next line moves the lessons away; afterwards the
  // moved-from value would report 0.
  t["lessons_count"] = lessons.size();
  t["lessons"] = std::move(lessons);
  return t;
}

Json subject(int id, const std::string& name, Json topics) {
  // Same order as in topic(): topics_count is taken while `topics` still holds its elements, then
  // the list is moved in.
  Json s{{"id", id}, {"name", name}, {"topics_count", topics.size()}};
  s["topics"] = std::move(topics);
  return s;
}

}  // namespace

// Built on the first call and kept for the life of the process, so the PDFs and tones are
// generated once and the returned reference stays valid. The ids are what addLegacyDemoTree passes
// as file numbers; renumbering a file here means changing those calls too.
const std::vector<DemoFile>& legacyDemoFiles() {
  static const std::vector<DemoFile> files{
      pdf(201, "geometry-notes.pdf", "Geometry notes", {"Geometry", "Lines, angles and shapes"}),
      pdf(202, "geometry-quiz.pdf", "Geometry quiz", {"Quiz", "1. How many sides has a hexagon?"}),
      pdf(203, "geometry-syllabus.pdf", "Geometry syllabus", {"Syllabus", "Shapes, area, perimeter"}),
      pdf(204, "angles-read.pdf", "Angles", {"Angles", "Right, acute and obtuse"}, kReadNotes),
      tone(205, "shapes-song.wav", "Shapes song", 392, kAudio),
      video(206, "perimeter-video", "Perimeter walk-through", 349),
      pdf(207, "area-worksheet.pdf", "Area worksheet", {"Area", "Count the squares"}),
      pdf(208, "symmetry-read.pdf", "Symmetry", {"Symmetry", "Lines of symmetry"}, kReadNotes),
      video(209, "volume-video", "Volume of a box", 294),
      pdf(210, "reading-notes.pdf", "Reading notes", {"Reading", "Finding the main idea"}),
      pdf(211, "reading-syllabus.pdf", "English syllabus", {"Syllabus", "Reading, grammar, writing"}),
      tone(212, "story-audio.wav", "The clever hare", 440, kAudio),
      pdf(213, "nouns-read.pdf", "Nouns", {"Nouns", "People, places and things"}, kReadNotes),
      video(214, "verbs-video", "Action words", 494),
      pdf(215, "grammar-quiz.pdf", "Grammar quiz", {"Quiz", "Underline the verb"}),
      pdf(216, "plants-notes.pdf", "Plants notes", {"Plants", "Roots, stems and leaves"}),
      video(217, "photosynthesis-video", "How plants feed", 262),
      pdf(218, "leaves-read.pdf", "Leaves", {"Leaves", "Shapes of leaves"}, kReadNotes),
      tone(219, "seeds-audio.wav", "Seeds travel", 330, kAudio),
      pdf(220, "weather-worksheet.pdf", "Weather chart", {"Weather", "Record the week"}),
      tone(221, "weather-audio.wav", "Rain and sunshine", 523, kAudio),
      tone(222, "capacity-audio.wav", "Capacity in litres", 294, kAudio, 20.0),
      pdf(223, "capacity-notes.pdf", "Capacity notes", {"Capacity", "1 litre = 1000 millilitres"}),
  };
  return files;
}

// Expects at least two classes, the first with at least one subject, since at() throws when an
// element is missing. Grade 4 is extended in place, while Grade 5 has its subjects set anew.
void addLegacyDemoTree(Json& classes, const RecordedRequest& r) {
  Json& grade4 = classes.at(0);
  Json& maths = grade4["subjects"].at(0);
  // The lower-case "angles around us" tells two sort orders apart: ignoring case it comes first,
  // before "Area by counting squares", but by plain byte order it would land last, after
  // "Symmetry".
  maths["topics"].push_back(topic(
      r, 311, "Geometry", 201, 202, 203,
      Json::array({lesson(r, 9101, "Perimeter of shapes", 206), lesson(r, 9102, "angles around us", 204),
                   lesson(r, 9103, "Area by counting squares", 207), lesson(r, 9104, "Shapes song", 205),
                   lesson(r, 9105, "Symmetry", 208)})));
  // Syllabus 203 is shared with Geometry, so one file may hang under several topics. Lesson 9107
  // is the one with a narration: audio 222 plays while document 223 is read.
  maths["topics"].push_back(topic(r, 312, "Measurement", 0, 0, 203,
                                  Json::array({lesson(r, 9106, "Volume of a box", 209),
                                               lesson(r, 9107, "Capacity in litres", 222, 223)})));
  // An explicit empty array gives "lessons": [] and a count of 0; a default Json would put null in
  // its place.
  maths["topics"].push_back(topic(r, 313, "Number patterns", 0, 0, 0, Json::array()));
  maths["topics_count"] = maths["topics"].size();
  // This push may move the array's elements and leave `maths` dangling, so the work on `maths` has
  // to be finished before it.
  grade4["subjects"].push_back(subject(
      23, "English",
      Json::array(
          {topic(r, 321, "Reading", 210, 0, 211,
                 Json::array({lesson(r, 9111, "The clever hare", 212),
                              lesson(r, 9112, "Finding the main idea", 210)})),
           topic(r, 322, "Grammar", 0, 215, 211,
                 Json::array({lesson(r, 9113, "Nouns", 213), lesson(r, 9114, "Action words", 214)}))})));
  grade4["subjects_count"] = grade4["subjects"].size();

  Json& grade5 = classes.at(1);
  // The assignment replaces any subjects Grade 5 already had, so the count below covers just these
  // two.
  grade5["subjects"] =
      Json::array({subject(31, "Science and Technology",
                           Json::array({topic(r, 331, "Plants", 216, 0, 0,
                                              Json::array({lesson(r, 9121, "How plants feed", 217),
                                                           lesson(r, 9122, "Leaves", 218),
                                                           lesson(r, 9123, "Seeds travel", 219)}))})),
                   subject(32, "Social Studies",
                           Json::array({topic(r, 341, "Weather", 0, 0, 0,
                                              Json::array({lesson(r, 9131, "Weather chart", 220),
                                                           lesson(r, 9132, "Rain and sunshine", 221)}))}))});
  grade5["subjects_count"] = grade5["subjects"].size();
}

}  // namespace ovk::dev
