/*
 * Runs the topic browser's flow against a scripted server and checks which answers it keeps.
 * Starting it loads a unit's topics together with their progress fractions, then the lessons of
 * the selected topic. A reload empties the lesson cache and asks again, while a change of level
 * asks for that level's units and emits a request for a new browser. To test the order of arrival,
 * an older answer is held until the newer one is in place and then released, so that a late answer
 * has its chance to do damage.
 */
#include "core/student/flows/topic_lessons_flow.h"

#include "support/answers.h"
#include "support/curriculum_fixture.h"

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

class TopicBrowserFlow : public test::CurriculumTest {
 protected:
  static TopicLessonsArgs argsAt(const char* unitId, std::optional<QString> initialTopicId = std::nullopt) {
    // The level is fixed at "1", which the level change test relies on when it chooses the current
    // level again.
    return TopicLessonsArgs{amani(), level("1", "Grade 4"), unit(unitId, "Mathematics"),
                            std::move(initialTopicId)};
  }
  template <typename List>
  static QString ids(const List* list) {
    // A null list has not been loaded, so it gets its own text; a loaded list without items gives
    // an empty string.
    if (!list) return QStringLiteral("<none>");
    QStringList out;
    for (const auto& item : *list) out << item.id;
    return out.join(u',');
  }
};

// Each topic as "<id>:<fraction or ->", or "-" without a progress record.
QString shares(const std::vector<catalogue::Topic>& topics) {
  QStringList out;
  for (const auto& t : topics) {
    // "-" stays for a record that has no fraction, and "no" marks a topic without any record. A
    // fraction of 0.9 on topic A is written "A:0.9".
    QString share = QStringLiteral("-");
    if (t.progress && t.progress->fractionalCompleted)
      share = QString::number(*t.progress->fractionalCompleted);
    out << t.id + u':' + (t.progress ? share : QStringLiteral("no"));
  }
  return out.join(u' ');
}

TEST_F(TopicBrowserFlow, TopicsTakeTheUnitsFractionsOnlyWhereTheyHaveProgress) {
  // A has progress in both answers, B just in the tree and C just in the topics. The merge
  // therefore gives A its 0.9, leaves B without a record despite its 0.5, and leaves C's record
  // without a fraction.
  const char* topics =
      R"({"topics":[{"id":"A","progress":{"completed":1,"total":4}},{"id":"B","name":"No record"},)"
      R"({"id":"C","progress":{"completed":0,"total":2}}]})";
  const char* tree = R"({"tree":{"topics":[{"id":"A","progress":{"fractional_completed":0.9}},)"
                     R"({"id":"B","progress":{"fractional_completed":0.5}}]}})";
  struct Row {
    const char* name;
    dev::Reply topics, fractions;
    const char* shown;
    const char* lessonsOf;  // the topic whose lessons are asked, "" for none
  };
  // Fractions are optional: losing them still shows the topics and loads A's lessons. Losing the
  // topics leaves nothing to select, so no lessons are asked.
  const Row rows[] = {
      {"both", dev::Reply::json(200, topics), dev::Reply::json(200, tree), "A:0.9 B:no C:-", "A"},
      {"fractions failing", dev::Reply::json(200, topics), dev::Reply::json(500, "{}"), "A:- B:no C:-", "A"},
      {"topics failing", dev::Reply::json(500, "{}"), dev::Reply::json(200, tree), "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one server, so old scripts and counted requests must go before the next row.
    server.clearScripts();
    server.clearRequests();
    server.script("GET", "/api/curriculum/units/7/topics", row.topics);
    server.script("GET", "/api/progress/profiles/:id/tree", row.fractions);
    server.script("GET", "/api/curriculum/topics/A/lessons", dev::Reply::json(200, R"({"lessons":[]})"));
    TopicLessonsFlow flow(argsAt("7"));
    flow.start();
    EXPECT_TRUE(flow.topicsLoading());
    ASSERT_TRUE(test::spinUntil([&] { return !flow.topicsLoading(); }));
    // The lessons request follows the topics, so counting waits until traffic has ended; otherwise
    // a count of zero would prove nothing.
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_EQ(shares(flow.topics()), QString::fromUtf8(row.shown));
    EXPECT_EQ(flow.selectedTopic() ? flow.selectedTopic()->id : QString(), QString::fromUtf8(row.lessonsOf));
    // This reads the first character: "A" is non-zero and expects one request, while the
    // terminator of "" expects none.
    EXPECT_EQ(requestsTo("/api/curriculum/topics/A/lessons"), *row.lessonsOf ? 1u : 0u);
    EXPECT_EQ(requestsWith("/api/progress/profiles/p-1/tree", "unit_id", "7"), 1u);
  }
}

// The lessons asked before a reload answer after the reload's own: the
// emptied cache keeps the fresh list.
TEST_F(TopicBrowserFlow, ALessonsAnswerOfAnEmptiedCacheIsDropped) {
  server.script("GET", "/api/curriculum/topics/1/lessons",
                test::heldAnswer(R"({"lessons":[{"id":"stale","name":"Stale"}]})"), 1);
  const test::AnswersTakenIn answers(server);
  TopicLessonsFlow flow(argsAt("1"));
  flow.start();
  // The request must have reached the server before the reload, or the held answer might go to the
  // newer request instead.
  ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() == 1; }));
  EXPECT_TRUE(flow.lessonsLoading(QStringLiteral("1")));
  // The number identifies the present cache and changes when a reload empties it.
  const quint64 cache = flow.lessonsCache();
  flow.reloadPage();
  EXPECT_NE(flow.lessonsCache(), cache);
  ASSERT_TRUE(test::spinUntil([&] { return flow.lessonsOf(QStringLiteral("1")) != nullptr; }));
  EXPECT_EQ(ids(flow.lessonsOf(QStringLiteral("1"))), QStringLiteral("1,2"));
  server.releaseStalls();  // the earlier answer comes last
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(ids(flow.lessonsOf(QStringLiteral("1"))), QStringLiteral("1,2"));
  EXPECT_FALSE(flow.lessonsLoading(QStringLiteral("1")));
  EXPECT_EQ(requestsTo("/api/curriculum/topics/1/lessons"), 2u);
}

// Two levels chosen in turn: the first one's units answer last and open
// nothing; the current level asks nothing.
TEST_F(TopicBrowserFlow, OnlyTheLevelChosenLastReplacesTheBrowser) {
  // Only level 2 is held. Level 3 is answered at once with two units, and the browser opens on the
  // first, 31.
  server.script("GET", "/api/lookups/units", [](const dev::RecordedRequest& r) {
    if (r.queryParam("program_level_id") == "2")
      return test::heldAnswer(R"({"units":[{"id":22,"name":"Old"}]})");
    return dev::Reply::json(200, R"({"units":[{"id":31,"name":"Fresh"},{"id":32,"name":"Second"}]})");
  });
  const test::AnswersTakenIn answers(server);
  TopicLessonsFlow flow(argsAt("1"));
  std::vector<TopicLessonsArgs> opened;
  QObject::connect(&flow, &TopicLessonsFlow::browserRequested,
                   [&](const TopicLessonsArgs& args) { opened.push_back(args); });
  flow.changeLevel(level("1", "Grade 4"));
  flow.changeLevel(level("2", "Grade 5"));
  ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() == 1; }));
  flow.changeLevel(level("3", "Grade 6"));
  ASSERT_TRUE(test::spinUntil([&] { return !opened.empty(); }));
  server.releaseStalls();
  ASSERT_TRUE(answers.waitForAll());
  // Work posted by the late answer runs before the count, so a second browser opened by level 2
  // would be seen here.
  test::settlePosted();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].level.id, QStringLiteral("3"));
  EXPECT_EQ(opened[0].unit.id, QStringLiteral("31"));
  EXPECT_EQ(opened[0].profileCard.profile.id, QStringLiteral("p-1"));
  EXPECT_FALSE(opened[0].initialTopicId.has_value());
  // Choosing the level already shown must not cost a request, although the handler would have
  // answered it.
  EXPECT_EQ(requestsWith("/api/lookups/units", "program_level_id", "1"), 0u);
}

}  // namespace
}  // namespace ovk::student
