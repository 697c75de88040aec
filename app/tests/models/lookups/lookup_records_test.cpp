/*
 * Feeds short JSON texts to the fromJson readers of the lookup records and checks the fields and
 * derived answers that come out. Most tests are tables that hold input and expected values side by
 * side; SCOPED_TRACE names the row when an EXPECT fails, and the loop still goes on to the next
 * row. The cases mark the border between lenient and strict reading: a missing or null value falls
 * back to a default, while a value of the wrong kind mostly throws json::ParseError. The tests
 * share no state.
 */
#include "core/models/lookups/lookups.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovk {
namespace {

json::Json jsonOf(const char* text) { return json::parse(std::string_view(text)); }

// The text follows the number's kind: the integer 42 gives "42", while 42.0 and 4.2e1 are doubles
// and both give "42.0". Null and a missing key both end as an empty text, so a caller cannot tell
// them apart. One table serves three record types, which must therefore agree.
TEST(LookupRecords, IdsCodesAndNamesAreTextsWhateverKindArrives) {
  struct Case {
    const char* input;
    const char* id;
  } cases[] = {
      {R"({"id":42})", "42"},      {R"({"id":42.0})", "42.0"},
      {R"({"id":4.2e1})", "42.0"}, {R"({"id":12.5})", "12.5"},
      {R"({"id":true})", "true"},  {R"({"id":"x-1"})", "x-1"},
      {R"({"id":null})", ""},      {R"({})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(EducationTrack::fromJson(jsonOf(c.input)).id, QString::fromUtf8(c.id));
    EXPECT_EQ(Unit::fromJson(jsonOf(c.input)).id, QString::fromUtf8(c.id));
    EXPECT_EQ(catalogue::Lesson::fromJson(jsonOf(c.input)).id, QString::fromUtf8(c.id));
  }
}

TEST(LookupRecords, ProgramOptionAndLevelCodes) {
  const auto option = ProgramOption::fromJson(jsonOf(
      R"({"id":1,"code":"F1","name":"Form 1","certification":{"code":"KCSE","education_track":{"code":8}}})"));
  EXPECT_EQ(option.certificationCode, QStringLiteral("KCSE"));
  EXPECT_EQ(option.educationTrackCode, QStringLiteral("8"));
  // A null certification counts as absent and leaves both codes unset. The text "KCSE" in its
  // place throws instead of being taken for the code.
  const auto bare = ProgramOption::fromJson(jsonOf(R"({"code":"F1","certification":null})"));
  EXPECT_FALSE(bare.certificationCode);
  EXPECT_FALSE(bare.educationTrackCode);
  EXPECT_THROW(ProgramOption::fromJson(jsonOf(R"({"certification":"KCSE"})")), json::ParseError);

  const auto level =
      ProgramLevel::fromJson(jsonOf(R"({"id":3,"code":"L1","name":"Level 1","program_id":9,"order":2})"));
  EXPECT_EQ(level.programId, QStringLiteral("9"));
  EXPECT_FALSE(ProgramLevel::fromJson(jsonOf(R"({"id":3})")).programId);
}

TEST(LookupRecords, CatalogueTopicCountsSummaryProgressAndMedia) {
  const auto topic = catalogue::Topic::fromJson(jsonOf(
      R"({"id":5,"code":"T5","name":"Cells","lessons_count":2.9,
          "media_summary":{"VIDEO":3,"AUDIO_AI":1.5,"READ_NOTES":null},
          "media":[{"id":1,"media_type":"NOTES"},7,"x",{"id":2,"media_type":"SYLLABUS"},{"id":3,"media_type":"SYLLABUS"}]})"));
  // Fractions are cut, not rounded: 2.9 gives 2 and 1.5 gives 1. A null count reads as 0.
  EXPECT_EQ(topic.lessonsCount, 2);
  EXPECT_EQ(topic.mediaSummary.video, 3);
  EXPECT_EQ(topic.mediaSummary.audioAi, 1);
  EXPECT_EQ(topic.mediaSummary.readNotes, 0);
  EXPECT_FALSE(topic.progress);
  // Of the five entries, 7 and "x" are not objects and are skipped without failing the topic,
  // which leaves three.
  ASSERT_EQ(topic.media.size(), 3u);
  // Two entries have the type SYLLABUS, and the first in list order, id 2, is returned.
  EXPECT_EQ(topic.syllabusMedia()->id, QStringLiteral("2"));
  EXPECT_EQ(topic.notesMedia()->id, QStringLiteral("1"));

  const auto bare = catalogue::Topic::fromJson(jsonOf(R"({"id":"t"})"));
  EXPECT_EQ(bare.mediaSummary.video + bare.mediaSummary.audio + bare.mediaSummary.readNotesAi, 0);
  EXPECT_TRUE(bare.media.empty());
  EXPECT_FALSE(bare.syllabusMedia());

  // The source topic is const, so withProgress has to return a changed topic; the id shows that
  // the other fields come along.
  const auto withProgress = bare.withProgress(TopicProgress{1, 4, std::nullopt});
  EXPECT_EQ(withProgress.id, QStringLiteral("t"));
  EXPECT_EQ(withProgress.progress->total, 4);
}

TEST(LookupRecords, WrongKindsFailTheRecord) {
  // std::function gives readers of different record types one signature, so they fit into one
  // table. A media list skips entries that are not objects, but an object with a bad field, such
  // as file_size "12", fails the whole lesson.
  const std::pair<const char*, std::function<void(const json::Json&)>> cases[] = {
      {R"({"lessons_count":"3"})", [](const json::Json& j) { catalogue::Topic::fromJson(j); }},
      {R"({"media":{"id":1}})", [](const json::Json& j) { catalogue::Topic::fromJson(j); }},
      {R"({"progress":[1]})", [](const json::Json& j) { catalogue::Topic::fromJson(j); }},
      {R"({"progress":{"fractional_completed":"0.5"}})",
       [](const json::Json& j) { catalogue::Topic::fromJson(j); }},
      {R"({"progress":{"total":"4"}})", [](const json::Json& j) { catalogue::Topic::fromJson(j); }},
      {R"({"media_summary":{"VIDEO":"2"}})", [](const json::Json& j) { Unit::fromJson(j); }},
      {R"({"media":[{"file_size":"12"}]})", [](const json::Json& j) { catalogue::Lesson::fromJson(j); }},
      {R"({"duration":"monthly"})", [](const json::Json& j) { SubscriptionPlanLookup::fromJson(j); }},
      {R"([1,2])", [](const json::Json& j) { EducationTrack::fromJson(j); }},
  };
  for (const auto& [input, read] : cases) {
    SCOPED_TRACE(input);
    // Each input is well-formed JSON, so the exception comes from the record's reader and not from
    // parsing the text.
    EXPECT_THROW(read(jsonOf(input)), json::ParseError);
  }
}

// A present "completed" wins over "completed_lessons", even when it is 0. The fraction divides
// fractional_completed by the total if it is given, 2.5 / 10 = 0.25, and otherwise the cut count:
// 2.9 becomes 2, and 2 / 4 = 0.5. A total of 0 gives 0.0 instead of a division by zero, and 7 / 5
// is capped at 1.0.
TEST(LookupRecords, TopicProgressFallbacksAndFraction) {
  struct Case {
    const char* input;
    qint64 completed;
    qint64 total;
    double fraction;
  } cases[] = {
      {R"({"completed":0,"completed_lessons":5,"total":10})", 0, 10, 0.0},
      {R"({"completed_lessons":5,"total_lessons":10})", 5, 10, 0.5},
      {R"({"completed":3,"total":0})", 3, 0, 0.0},
      {R"({"completed":7,"total":5})", 7, 5, 1.0},
      {R"({"completed":1,"total":10,"fractional_completed":2.5})", 1, 10, 0.25},
      {R"({"completed":2.9,"total":4})", 2, 4, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto p = TopicProgress::fromJson(jsonOf(c.input));
    EXPECT_EQ(p.completed, c.completed);
    EXPECT_EQ(p.total, c.total);
    EXPECT_DOUBLE_EQ(p.fraction(), c.fraction);
  }
  // The fractional 3.0 takes the place of the completed count 1, so the result is 3.0 / 4.
  EXPECT_DOUBLE_EQ((TopicProgress{1, 4, std::nullopt}.withFractional(3.0).fraction()), 0.75);
}

// A known extension in the URL decides first, in any letter case and without the query or
// fragment: "b.MP3?sig=1" is audio although its type says VIDEO. Where the URL is missing, empty
// or has no extension, the type decides, and it must match in case, so "audio" is no kind at all.
TEST(LookupRecords, MediaKindsFollowTheUrlThenTheType) {
  struct Case {
    const char* type;
    const char* url;
    bool audio, video, notes;
  } cases[] = {
      {"VIDEO", "https://cdn.example/a/b.MP3?sig=1", true, false, false},
      {"VIDEO", "https://cdn.example/x.pdf", false, false, false},
      {"AUDIO", "https://cdn.example/x.mp4#t=1", false, true, false},
      {"READ_NOTES", "https://cdn.example/x.pdf", false, false, true},
      {"READ_NOTES", "", false, false, true},
      {"READ_NOTES_AI", nullptr, false, false, true},
      {"AUDIO_AI", "https://cdn.example/stream", true, false, false},
      {"VIDEO_AI", "https://cdn.example/file.webm", false, true, false},
      {"TEXT", "https://cdn.example/file.ogg", true, false, false},
      {"audio", nullptr, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.url ? c.url : "(none)"));
    json::Json input = {{"id", 1}, {"media_type", c.type}};
    // A null url leaves the key out, while an empty one is written as "", so the table covers both
    // forms.
    if (c.url) input["signed_url"] = c.url;
    const auto m = LessonMedia::fromJson(input);
    EXPECT_EQ(m.isAudio(), c.audio);
    EXPECT_EQ(m.isVideo(), c.video);
    EXPECT_EQ(m.isNotes(), c.notes);
  }
}

// An AI variant does not count as its plain type: VIDEO_AI answers hasVideoAi but not hasVideo.
// The entry 3 is skipped.
TEST(LookupRecords, LessonHasMediaTypesExactly) {
  const auto lesson = catalogue::Lesson::fromJson(
      jsonOf(R"({"id":1,"media":[{"media_type":"VIDEO_AI"},{"media_type":"READ_NOTES"},3]})"));
  EXPECT_TRUE(lesson.hasVideoAi());
  EXPECT_TRUE(lesson.hasNotes());
  EXPECT_FALSE(lesson.hasVideo());
  EXPECT_FALSE(lesson.hasNotesAi());
  EXPECT_FALSE(lesson.hasAudio());
  EXPECT_FALSE(lesson.hasAudioAi());
}

// A filename with an extension outranks the content type: "Week1.PDF" is a PDF despite text/plain,
// and "notes.docx" is none despite application/pdf. The content type decides when neither name nor
// URL has an extension. Without a filename the URL can still show a PDF, but its last part is not
// used as the title.
TEST(LookupRecords, NotePdfAndTitle) {
  struct Case {
    const char* input;
    bool pdf;
    const char* title;
  } cases[] = {
      {R"({"original_filename":"Week1.PDF","content_type":"text/plain"})", true, "Week1.PDF"},
      {R"({"original_filename":"notes","signed_url":"https://x/doc","content_type":"Application/PDF"})", true,
       "notes"},
      {R"({"original_filename":"notes.docx","content_type":"application/pdf"})", false, "notes.docx"},
      {R"({"signed_url":"https://x/files/a.pdf?sig=abc"})", true, "Lesson notes"},
      {R"({"original_filename":"","signed_url":"https://x/files/a.txt"})", false, "Lesson notes"},
      {R"({})", false, "Lesson notes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto note = LessonNote::fromJson(jsonOf(c.input));
    EXPECT_EQ(note.isPdf(), c.pdf);
    EXPECT_EQ(note.displayFilename(), QString::fromUtf8(c.title));
  }
}

// With schedule_id, the name is built from the duration's unit and count: one month is "Monthly",
// two weeks are "2 Weeks", and an empty duration gives "0 S". With a plain id, the name is read as
// it stands and the duration is the number of seconds. A price may be a text, but "abc" and
// "Infinity" become 0. Whole prices show no decimals, while 999.5 shows as 999.50.
TEST(LookupRecords, PaymentSchedulesInBothShapes) {
  struct Case {
    const char* input;
    const char* id;
    const char* name;
    double price;
    qint64 seconds;
    const char* currency;
    const char* displayPrice;
  } cases[] = {
      {R"({"schedule_id":7,"duration":{"unit":"Month","count":1,"seconds":2592000},"price":"1500"})", "7",
       "Monthly", 1500, 2592000, "KES", "KES 1500"},
      {R"({"schedule_id":"w","duration":{"unit":"week","count":2},"price":200,"currency":"USD"})", "w",
       "2 Weeks", 200, 0, "USD", "USD 200"},
      {R"({"schedule_id":1,"duration":{}})", "1", "0 S", 0, 0, "KES", "KES 0"},
      {R"({"schedule_id":1,"duration":{"unit":"day","count":1}})", "1", "1 Day", 0, 0, "KES", "KES 0"},
      {R"({"id":3,"name":"Weekly","price":999.5,"duration":604800,"slug":"w"})", "3", "Weekly", 999.5, 604800,
       "KES", "KES 999.50"},
      {R"({"id":4,"price":"abc"})", "4", "", 0, 0, "KES", "KES 0"},
      {R"({"id":5,"price":"Infinity"})", "5", "", 0, 0, "KES", "KES 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto plan = SubscriptionPlanLookup::fromJson(jsonOf(c.input));
    EXPECT_EQ(plan.id, QString::fromUtf8(c.id));
    EXPECT_EQ(plan.name, QString::fromUtf8(c.name));
    EXPECT_DOUBLE_EQ(plan.price, c.price);
    EXPECT_EQ(plan.durationSeconds, c.seconds);
    EXPECT_EQ(plan.currency, QString::fromUtf8(c.currency));
    EXPECT_EQ(plan.displayPrice(), QString::fromUtf8(c.displayPrice));
  }
  EXPECT_EQ(SubscriptionPlanLookup::fromJson(
                jsonOf(R"({"schedule_id":1,"duration":{},"subscription_type":"individual"})"))
                .subscriptionType,
            QStringLiteral("individual"));
}

}  // namespace
}  // namespace ovk
