/*
 * Adds a second level with its units, topics, lessons and media files, and one profile's progress,
 * to a model that already has its first level. Topics and lessons refer to media by file name, so
 * those names must match the keys put into the model's media. The topic table is expanded into
 * three lessons per topic, and the progress rows then name lessons by the ids computed there.
 * Levels, units, topics and lessons are appended without a check for duplicates, so a model takes
 * this once, after the demo video if lessons are to play it.
 */
#include "model/curriculum_demo.h"

#include "demo_model.h"
#include "model/demo_video.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ovk::dev {

namespace {

// One row of the table below; the loop in addCurriculumDemo relies on there being exactly three
// lesson names.
struct TopicPlan {
  int id;
  int unitId;
  const char* name;
  std::array<const char*, 3> lessons;
};

// Grade 4 keeps its Mathematics (1) and Science (2) and gains English; Grade 5 is new.
constexpr int kGrade5 = 2;
constexpr int kEnglish = 21, kMaths5 = 22, kScience5 = 23, kSocial5 = 24;

// Lesson ids are derived from these topic ids, and progress and bookmarks name lessons by number,
// so a changed id leaves them pointing elsewhere. The order of the rows decides which media mix
// each lesson gets.
const TopicPlan kTopics[] = {
    {211, 1, "Decimals", {"Tenths and hundredths", "Comparing decimals", "Decimals on a number line"}},
    {212, 1, "Measuring length", {"Metres and centimetres", "Using a ruler", "Estimating distances"}},
    {213, 1, "Shapes and angles", {"Right angles", "Triangles and squares", "Lines of symmetry"}},
    {214, kEnglish, "Reading aloud", {"Reading with expression", "Punctuation pauses", "Story time"}},
    {215, kEnglish, "Nouns and verbs", {"Naming words", "Doing words", "Making sentences"}},
    {216, kEnglish, "Writing a letter", {"Parts of a letter", "Writing to a friend", "Checking your work"}},
    {217, kMaths5, "Long division", {"Dividing by one digit", "Remainders", "Word problems"}},
    {218,
     kMaths5,
     "Percentages",
     {"What is a percentage?", "Percentages of amounts", "Discounts at the market"}},
    {219, kMaths5, "Area and perimeter", {"Perimeter of a shape", "Area in squares", "Fencing a garden"}},
    {220, kMaths5, "Time and timetables", {"The 24-hour clock", "Reading a timetable", "Planning a journey"}},
    {221,
     kScience5,
     "The human heart",
     {"How the heart pumps", "Blood vessels", "Keeping your heart healthy"}},
    {222, kScience5, "Magnets", {"Magnetic materials", "Poles that attract", "Making a compass"}},
    {223, kScience5, "Weather", {"Measuring rainfall", "Wind and clouds", "Seasons in Kenya"}},
    {224, kSocial5, "Maps and compass", {"Reading a map", "The eight compass points", "Scale and distance"}},
    {225, kSocial5, "Our county", {"Physical features", "People and culture", "County government"}},
    {226, kSocial5, "Early farming", {"Crops of long ago", "Keeping animals", "Farming today"}},
};

// The media mixes the lessons go through in turn, so every filter finds lessons.
const std::vector<std::vector<std::string>> kMixes = {
    {"VIDEO"},
    {"AUDIO", "AUDIO_AI"},
    {"READ_NOTES"},
    {"VIDEO_AI", "READ_NOTES_AI"},
    {"READ_NOTES_AI", "AUDIO"},
    {"AUDIO_AI"},
};

// rfind with position 0 tests for a prefix, so "VIDEO_AI" also plays the video and "READ_NOTES_AI"
// the narration. An unknown type falls to "lesson-audio.wav".
std::string fileOf(const std::string& mediaType, const std::string& video) {
  if (mediaType.rfind("VIDEO", 0) == 0) return video;
  // Read-along lessons play their narration audio beside the lesson's notes.
  if (mediaType.rfind("READ_NOTES", 0) == 0) return "narration.wav";
  return mediaType == "AUDIO_AI" ? "lesson-ai.wav" : "lesson-audio.wav";
}

}  // namespace

void addCurriculumDemo(DemoModel& model) {
  model.levels.push_back({kGrade5, "G5", "Grade 5"});
  // Each programme that offers level 1 gets Grade 5 as well; the others stay as they are.
  for (auto& program : model.learning.programs)
    if (std::find(program.levelIds.begin(), program.levelIds.end(), 1) != program.levelIds.end())
      program.levelIds.push_back(kGrade5);
  // English joins the existing level 1. The units have to be in the model before unitName looks
  // them up, or their syllabuses would be titled with an empty name.
  model.units.push_back({kEnglish, 1, "English"});
  model.units.push_back({kMaths5, kGrade5, "Mathematics"});
  model.units.push_back({kScience5, kGrade5, "Science"});
  model.units.push_back({kSocial5, kGrade5, "Social Studies"});

  model.media["lesson-audio.wav"] = {"audio/wav", makeWavTone(6.0, 8000, 392.0)};
  model.media["lesson-ai.wav"] = {"audio/wav", makeWavTone(6.0, 8000, 523.0)};
  model.media["narration.wav"] = {"audio/wav", makeWavTone(8.0, 8000, 294.0)};
  model.media["topic-notes-audio.wav"] = {"audio/wav", makeWavTone(10.0, 8000, 349.0)};
  model.media["lesson-notes.pdf"] = {
      "application/pdf", makePdf({"Lesson notes", "Read along with the narration.", "Try the questions."})};
  // A build without the demo video plays an audio file in the VIDEO lessons instead.
  const std::string video = model.mediaFile(kDemoVideoFile) ? kDemoVideoFile : "lesson-audio.wav";

  // The syllabus of a unit is shared by its topics.
  const auto syllabusOf = [&model](int unitId, const std::string& unitName) {
    const std::string file = "syllabus-" + std::to_string(unitId) + ".pdf";
    // Topics of one unit ask for the same file, so only the first request builds the PDF: 217 to
    // 220 share "syllabus-22.pdf".
    if (!model.mediaFile(file))
      model.media[file] = {"application/pdf",
                           makePdf({unitName + " syllabus", "Topics of this unit, term by term."})};
    return file;
  };
  const auto unitName = [&model](int unitId) {
    for (const auto& u : model.units)
      if (u.id == unitId) return u.name;
    return std::string();
  };
  const auto notesOf = [&model](int topicId, const std::string& name) {
    const std::string file = "topic-notes-" + std::to_string(topicId) + ".pdf";
    model.media[file] = {"application/pdf", makePdf({name + ": notes", "Key words and worked examples.",
                                                     "Practice questions."})};
    return file;
  };

  // The topics that were there get their notes and syllabus too.
  for (auto& topic : model.topics) {
    if (topic.id != 1 && topic.id != 2) continue;
    topic.media = {{"NOTES", notesOf(topic.id, topic.name)},
                   {"SYLLABUS", syllabusOf(topic.unitId, unitName(topic.unitId))}};
  }

  // Runs on across topics, so the 48 lessons go through the six mixes eight times. Restarting it
  // for each topic would leave the last three mixes unused.
  int mix = 0;
  for (const TopicPlan& plan : kTopics) {
    DemoTopic topic{plan.id, plan.unitId, plan.name};
    // One topic's notes are a recording, so the notes pane plays audio as well as PDFs.
    const std::string notes = plan.id == 214 ? "topic-notes-audio.wav" : notesOf(plan.id, plan.name);
    topic.media = {{"NOTES", notes}, {"SYLLABUS", syllabusOf(plan.unitId, unitName(plan.unitId))}};
    model.topics.push_back(topic);
    for (int i = 0; i < 3; ++i) {
      DemoLesson lesson;
      // Leaves ten ids per topic: 211 gives 2110, 2111 and 2112, clear of topic 212.
      lesson.id = plan.id * 10 + i;
      lesson.topicId = plan.id;
      lesson.name = plan.lessons[static_cast<std::size_t>(i)];
      // The range expression is evaluated once, so mix advances per lesson, not per media type.
      // Lesson 2111 is the second and takes "AUDIO" and "AUDIO_AI"; lesson 2130 is the seventh and
      // is back at "VIDEO".
      for (const std::string& type : kMixes[static_cast<std::size_t>(mix++) % kMixes.size()])
        lesson.media.push_back({type, fileOf(type, video)});
      lesson.mediaType = "audio";
      // The file of the first media type stands for the whole lesson; front() needs every mix to
      // hold at least one type.
      lesson.mediaFile = lesson.media.front().file;
      lesson.notesFile = "lesson-notes.pdf";
      model.lessons.push_back(lesson);
    }
  }

  // Amani's progress: two Decimals lessons and one Grade 5 lesson; the last
  // report, on "Comparing decimals", is where "Continue" takes her.
  struct Step {
    int lessonId;
    double position, duration;
    bool completed;
  };
  const Step steps[] = {{2110, 6, 6, true}, {2170, 3, 6, false}, {2111, 2.5, 6, false}};
  for (const Step& step : steps) {
    DemoLessonProgress p;
    p.id = "h-" + std::to_string(model.learning.nextId++);
    p.profileId = "p-1";
    p.lessonId = step.lessonId;
    p.mediaId = "m-" + std::to_string(step.lessonId) + "-1";
    p.position = step.position;
    p.positionUnit = "seconds";
    p.duration = step.duration;
    p.completed = step.completed;
    p.startedAt = "2026-12-10T15:00:00Z";
    p.lastActivityAt = "2026-12-10T15:20:00Z";
    p.completedAt = step.completed ? p.lastActivityAt : "";
    // The three rows carry the same times, so this number alone orders them. Starting from a count
    // of 2 they get 3, 4 and 5, which makes lesson 2111 the latest.
    p.touched = ++model.learning.reports;
    model.learning.progress.push_back(p);
  }
}

}  // namespace ovk::dev
