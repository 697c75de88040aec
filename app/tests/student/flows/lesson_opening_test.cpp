/*
 * Checks how a learner's last activity is reopened: in the lesson player when its lesson can still
 * be found, else in the lesson browser. The test runs one table of server answers; each row
 * scripts the topics and lessons replies, resumes the same activity, waits until the opening is
 * idle and then looks at which of the two signals came, with what arguments and after which
 * requests.
 */
#include "core/student/flows/lesson_opening.h"

#include "support/answers.h"
#include "support/curriculum_fixture.h"

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

using LessonOpeningResume = test::CurriculumTest;

// The last activity of the demo: lesson 2111 of topic 211 in unit 1 of level 1.
LastActivity demoActivity() {
  // The ids are the ones the expectations below search for in request paths and signal arguments,
  // so a change here has to be made there as well.
  LastActivity a;
  a.lessonId = QStringLiteral("2111");
  a.lessonName = QStringLiteral("Comparing decimals");
  a.topicId = QStringLiteral("211");
  a.topicName = QStringLiteral("Decimals");
  a.unitId = QStringLiteral("1");
  a.unitName = QStringLiteral("Mathematics");
  a.levelId = QStringLiteral("1");
  a.levelCode = QStringLiteral("G4");
  a.levelName = QStringLiteral("Grade 4");
  return a;
}

// Resuming asks the unit's topics with the learner's progress, the lessons
// only for a topic still there, and opens the player only on a lesson still
// there; else the browser at the unit.
TEST_F(LessonOpeningResume, OpensThePlayerOnlyOnALessonStillInItsTopic) {
  struct Row {
    const char* name;
    // Without a value the row scripts nothing and the demo server gives its own answer.
    std::optional<dev::Reply> topics, lessons;
    bool player;
    std::size_t lessonsAsked;
  };
  // The activity names topic 211 and lesson 2111. A topics reply with only 212 ends the search
  // before any lessons request, while a lessons reply with only 2110 costs that one request and
  // then leads to the browser. A 500 has the same effect as a list without the entry.
  const Row rows[] = {
      {"found", std::nullopt, std::nullopt, true, 1},
      {"lesson gone", std::nullopt, dev::Reply::json(200, R"({"lessons":[{"id":2110}]})"), false, 1},
      {"lessons failing", std::nullopt, dev::Reply::json(500, "{}"), false, 1},
      {"topic gone", dev::Reply::json(200, R"({"topics":[{"id":212}]})"), std::nullopt, false, 0},
      {"topics failing", dev::Reply::json(500, "{}"), std::nullopt, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Scripts outlast a row, so without this the failing lessons of one row would also answer the
    // next.
    server.clearScripts();
    server.clearRequests();
    if (row.topics) server.script("GET", "/api/curriculum/units/:id/topics", *row.topics);
    if (row.lessons) server.script("GET", "/api/curriculum/topics/:id/lessons", *row.lessons);
    LessonOpening opening;
    std::vector<LessonPlayerArgs> players;
    std::vector<TopicLessonsArgs> browsers;
    QObject::connect(&opening, &LessonOpening::ready,
                     [&](const LessonPlayerArgs& a) { players.push_back(a); });
    QObject::connect(&opening, &LessonOpening::browserRequested,
                     [&](const TopicLessonsArgs& a) { browsers.push_back(a); });
    opening.resume(amani(), demoActivity());
    opening.resume(amani(), demoActivity());  // ignored while the first runs
    EXPECT_TRUE(opening.busy());
    ASSERT_TRUE(test::spinUntil([&] { return !opening.busy(); }));
    // Lets stray requests or a second signal arrive before anything is counted.
    ASSERT_TRUE(test::waitUntilQuiet());
    // One request for two resume calls: the second call left no trace.
    EXPECT_EQ(requestsWith("/api/curriculum/units/1/topics", "profile_id", "p-1"), 1u);
    EXPECT_EQ(requestsTo("/api/lookups/topics"), 0u);
    EXPECT_EQ(requestsTo("/api/curriculum/topics/211/lessons"), row.lessonsAsked);
    // Exactly one of the signals came, exactly once. The two checks also guard the lines below,
    // which read the first element of whichever list is filled.
    ASSERT_EQ(players.size() + browsers.size(), 1u);
    ASSERT_EQ(players.size(), row.player ? 1u : 0u);
    const ProgramLevel& level = row.player ? players[0].level : browsers[0].level;
    const Unit& unit = row.player ? players[0].unit : browsers[0].unit;
    EXPECT_EQ(level.id + u'/' + level.code + u'/' + level.name, QStringLiteral("1/G4/Grade 4"));
    EXPECT_EQ(unit.id + u'/' + unit.name, QStringLiteral("1/Mathematics"));
    if (row.player) {
      EXPECT_EQ(players[0].lesson.id, QStringLiteral("2111"));
      EXPECT_EQ(players[0].topic.id, QStringLiteral("211"));
      EXPECT_TRUE(players[0].topic.progress.has_value()) << "the topics carry the learner's progress";
      EXPECT_EQ(players[0].lessons.size(), 3u);
      EXPECT_EQ(players[0].unitTopics.size(), 4u);
    } else {
      // The browser opens at the unit without a chosen topic, even in the rows where the topic
      // itself was still found.
      EXPECT_FALSE(browsers[0].initialTopicId.has_value());
    }
  }
}

}  // namespace
}  // namespace ovk::student
