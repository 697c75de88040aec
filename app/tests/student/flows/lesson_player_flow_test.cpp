/*
 * Drives the lesson player's logic without its widgets: progress reports, the choice of the main
 * medium, moves between lessons and topics, reloads, unit and level changes, and bookmarks. Each
 * test builds a flow from prepared arguments, scripts the server's replies, acts on the flow and
 * compares its state with the requests the server saw. Replies arrive asynchronously, so tests
 * spin until a state is reached; some hold a reply back and release it late to fix the order of
 * arrival. A check that something did not happen comes only after the pending answers are in.
 */
#include "core/student/flows/lesson_player_flow.h"

#include "support/answers.h"
#include "support/player_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace ovk {
namespace {

using student::LessonPlayerFlow;
using student::TopicLessonsArgs;

using LessonPlayer = test::PlayerTest;

// An empty list gives an empty text, which leaves two spaces in a row in the texts built by
// where().
QString ids(const std::vector<catalogue::Lesson>& lessons) {
  QStringList out;
  for (const auto& l : lessons) out << l.id;
  return out.join(u',');
}

// Takes anything that tests as true when filled and points to something with an id; a missing item
// becomes "-".
QString idOr(const auto& item) { return item ? item->id : QStringLiteral("-"); }

// Where the player stands: active topic/lesson, lessons, previous and next.
// "<topic>/<lesson> <lessons> <previous><><next> <p when it can go back><n when forward>".
std::string where(const LessonPlayerFlow& f) {
  // With lessons A and B in the first topic T1 and A active, this reads "T1/A A,B -<>B .n": no
  // lesson before A, B after it, no way back and a way forward.
  const QString out = f.activeTopic().id + u'/' + f.activeLesson().id + u' ' + ids(f.lessons()) + u' ' +
                      idOr(f.prevLesson()) + QStringLiteral("<>") + idOr(f.nextLesson()) + u' ' +
                      (f.canGoPrev() ? u'p' : u'.') + (f.canGoNext() ? u'n' : u'.');
  return out.toStdString();
}

TEST_F(LessonPlayer, ReportsStayWithTheirLessonAndMarkCompletionOncePerLesson) {
  // Held by pointer so that the last row can destroy the flow in the middle of the test.
  auto flow = std::make_unique<LessonPlayerFlow>(argsAt());
  const auto a = QStringLiteral("A-video"), b = QStringLiteral("B-video"), sec = QStringLiteral("seconds");
  // Copies, so they can be passed to the flow whatever happens to its own list.
  const auto lessonB = flow->lessons()[1], lessonA = flow->lessons()[0];
  struct Row {
    const char* what;
    std::function<void()> act;
    std::vector<const char*> sent;  // the reports this step sends
  };
  // The expected text is lesson:medium, position/duration and "done" for a completion. Only the
  // first end of each lesson carries "done"; replays and flushes repeat the position without it.
  // The late pause at 3 must leave no trace, so closing still sends A's remembered 100/100. A
  // missing duration is written as "-".
  const std::vector<Row> rows = {
      {"first report", [&] { flow->reportProgress(a, 5, 100, false, sec); }, {"A:A-video 5/100"}},
      {"pause", [&] { flow->reportProgress(a, 7.5, 100, false, sec); }, {"A:A-video 7.5/100"}},
      {"end", [&] { flow->reportProgress(a, 100, 100, true, sec); }, {"A:A-video 100/100 done"}},
      {"replayed end", [&] { flow->reportProgress(a, 100, 100, true, sec); }, {"A:A-video 100/100"}},
      {"switch flushes A", [&] { flow->switchToLesson(lessonB); }, {"A:A-video 100/100"}},
      {"A's late pause is dropped", [&] { flow->reportProgress(a, 3, 100, false, sec); }, {}},
      {"B without duration",
       [&] { flow->reportProgress(b, 4, std::nullopt, false, sec); },
       {"B:B-video 4/-"}},
      {"B's end is marked too",
       [&] { flow->reportProgress(b, 9, std::nullopt, true, sec); },
       {"B:B-video 9/- done"}},
      {"back to A flushes B", [&] { flow->switchToLesson(lessonA); }, {"B:B-video 9/-"}},
      {"same lesson sends nothing", [&] { flow->switchToLesson(lessonA); }, {}},
      {"close flushes A after the flow is gone", [&] { flow.reset(); }, {"A:A-video 100/100"}},
  };
  // Grows over all rows, because the server's list of reports is never cleared in between.
  QStringList expected;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    for (const char* s : row.sent) expected << QString::fromUtf8(s);
    ASSERT_TRUE(test::spinUntil([&] { return positionReports().size() >= expected.size(); }));
    // Compares from the first report on, so a wrong order or an extra report in an earlier row
    // also shows.
    EXPECT_EQ(positionReports().mid(0, expected.size()), expected);
  }
  ASSERT_TRUE(test::waitUntilQuiet());
  // The full comparison after the quiet period catches reports sent beyond the last expected one.
  EXPECT_EQ(positionReports(), expected);
}

TEST_F(LessonPlayer, ReportWithoutPrimaryMediumIsDroppedAndStoresNothing) {
  auto args = argsAt();
  args.lesson = test::lessonOf(QStringLiteral("A"), {});
  // The lesson stands in the arguments twice, as the active one and in the list; both must be
  // without media, or a switch could find a medium again.
  args.lessons[0] = args.lesson;
  LessonPlayerFlow flow(args);
  flow.reportProgress(QString(), 5, 10, true, QStringLiteral("seconds"));
  // Leaving a lesson flushes its last position, so this switch would send a report if the call
  // above had stored one.
  flow.switchToLesson(args.lessons[1]);
  ASSERT_TRUE(test::waitUntilQuiet());
  EXPECT_TRUE(flow.positions().empty());
  EXPECT_TRUE(positionReports().isEmpty());
}

TEST_F(LessonPlayer, PrimaryMediumPrefersNarrationThenVideoAudioNotesAndGivesTheKind) {
  using student::MediaKind;
  struct Row {
    std::vector<std::pair<const char*, const char*>> media;  // type, address extension
    const char* primary;
    MediaKind kind;
  };
  // SYLLABUS stands first in several rows, so simply taking the first medium would fail them; only
  // the last row, where nothing fits better, falls back to it. An AUDIO medium counts as read
  // notes even with an .mp3 address, while a VIDEO with .mp3 counts as audio. Without media there
  // is no main medium and the kind is none.
  const std::vector<Row> rows = {
      {{}, "-", MediaKind::none},
      {{{"VIDEO", ".mp4"}, {"AUDIO", ".mp3"}}, "L-audio", MediaKind::readNotes},
      {{{"VIDEO", ""}, {"READ_NOTES_AI", ".pdf"}}, "L-read_notes_ai", MediaKind::readNotes},
      {{{"SYLLABUS", ".pdf"}, {"AUDIO_AI", ""}}, "L-audio_ai", MediaKind::readNotes},
      {{{"READ_NOTESX", ""}}, "L-read_notesx", MediaKind::readNotes},
      {{{"SYLLABUS", ".pdf"}, {"VIDEO_AI", ""}}, "L-video_ai", MediaKind::video},
      // The address decides before the type: an .mp4 is a video, an .mp3 is no video.
      {{{"SYLLABUS", ".pdf"}, {"NOTES", ".mp4"}}, "L-notes", MediaKind::video},
      {{{"VIDEO", ".mp3"}, {"OTHER", ""}}, "L-video", MediaKind::audio},
      {{{"SYLLABUS", ".pdf"}, {"OTHER", ".m4a"}}, "L-other", MediaKind::audio},
      {{{"SYLLABUS", ".txt"}, {"OTHER", ".pdf"}}, "L-syllabus", MediaKind::none},
  };
  for (const Row& row : rows) {
    catalogue::Lesson lesson;
    lesson.id = QStringLiteral("L");
    QString trace;
    for (const auto& [type, ext] : row.media) {
      // The expected ids follow from this call: the lesson's id, a dash and the type in lower
      // case, so AUDIO_AI becomes L-audio_ai.
      lesson.media.push_back(test::medium(lesson.id, QString::fromUtf8(type), QString::fromUtf8(ext)));
      trace += QString::fromUtf8(type) + QString::fromUtf8(ext) + u' ';
    }
    SCOPED_TRACE(trace.toStdString());
    const auto primary = LessonPlayerFlow::primaryMediaOf(lesson);
    EXPECT_EQ((primary ? primary->id : QStringLiteral("-")).toStdString(), row.primary);
    EXPECT_EQ(LessonPlayerFlow::kindOf(primary), row.kind);
  }
}

TEST_F(LessonPlayer, PreviousAndNextCrossTopicsAndStopAtTheEnds) {
  server.script("GET", "/api/curriculum/topics/T2/lessons",
                dev::Reply::json(200, test::lessonsReply({"C", "D"})));
  server.script("GET", "/api/curriculum/topics/T3/lessons", dev::Reply::json(200, test::lessonsReply({"E"})));
  LessonPlayerFlow flow(argsAt());
  struct Row {
    const char* what;
    void (LessonPlayerFlow::*move)();
    const char* after;
  };
  // Each row continues where the row before stopped. At B there is no next lesson but still an
  // "n", because topic T2 follows. Going back from T2/C lands on A, the first lesson of T1, and
  // not on B, its last. At T3/E the move forward changes nothing.
  const std::vector<Row> rows = {
      {"first lesson of the first topic", &LessonPlayerFlow::goPrev, "T1/A A,B -<>B .n"},
      {"next lesson", &LessonPlayerFlow::goNext, "T1/B A,B A<>- pn"},
      {"next topic, fetched", &LessonPlayerFlow::goNext, "T2/C C,D -<>D pn"},
      {"previous topic opens at its first lesson", &LessonPlayerFlow::goPrev, "T1/A A,B -<>B .n"},
      {"next lesson again", &LessonPlayerFlow::goNext, "T1/B A,B A<>- pn"},
      {"next topic, now cached", &LessonPlayerFlow::goNext, "T2/C C,D -<>D pn"},
      {"to its last lesson", &LessonPlayerFlow::goNext, "T2/D C,D C<>- pn"},
      {"last topic", &LessonPlayerFlow::goNext, "T3/E E -<>- p."},
      {"nothing after the last topic", &LessonPlayerFlow::goNext, "T3/E E -<>- p."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    (flow.*row.move)();
    // Passes at once for moves within a topic or to a cached one; only a fetched topic has to be
    // waited for.
    ASSERT_TRUE(test::spinUntil([&] { return !flow.loadingLessons(); }));
    EXPECT_EQ(where(flow), row.after);
  }
  // T2 was entered twice but fetched once, so the second visit came from the cache.
  EXPECT_EQ(countOf("GET", "/topics/T2/lessons"), 1);
  // A lesson made active by a topic switch has its bookmark state asked.
  EXPECT_TRUE(test::spinUntil([&] {
    return countOf("GET", "/bookmarks/profiles/p-1/lessons/D") == 1 &&
           countOf("GET", "/bookmarks/profiles/p-1/lessons/E") == 1;
  }));
}

TEST_F(LessonPlayer, TopicSwitchDropsAStaleAnswerAndKeepsTheLessonOnFailure) {
  server.script("GET", "/api/curriculum/topics/T2/lessons", test::heldAnswer(test::lessonsReply({"C"})), 1);
  server.script("GET", "/api/curriculum/topics/T3/lessons",
                dev::Reply::json(200, test::lessonsReply({"E", "F"})));
  LessonPlayerFlow flow(argsAt());
  const auto topics = flow.args().unitTopics;
  const test::AnswersTakenIn answers(server);

  flow.switchToTopic(topics[1]);
  // The active topic changes at once, while its lessons are still on their way.
  EXPECT_TRUE(flow.loadingLessons());
  EXPECT_EQ(flow.activeTopic().id, QStringLiteral("T2"));
  // Makes T3 the wanted topic while T2's reply is still held back.
  flow.switchToTopic(topics[2]);
  ASSERT_TRUE(test::spinUntil([&] { return !flow.loadingLessons(); }));
  EXPECT_EQ(where(flow), "T3/E E,F -<>F pn");
  ASSERT_TRUE(test::releaseHeld(server));  // T2's answer comes last
  ASSERT_TRUE(answers.waitForAll());
  // The same text as before the release: T2's late lessons changed neither the active topic nor
  // the list.
  EXPECT_EQ(where(flow), "T3/E E,F -<>F pn");

  // A failed fetch empties the list, keeps the lesson and caches nothing.
  server.script("GET", "/api/curriculum/topics/T2/lessons", dev::Reply::json(500, "{}"), 1);
  flow.switchToTopic(topics[1]);
  ASSERT_TRUE(test::spinUntil([&] { return !flow.loadingLessons(); }));
  // The two spaces enclose the empty lesson list. E, the lesson from T3, stays active under T2,
  // and both directions remain open because T1 and T3 lie on either side.
  EXPECT_EQ(where(flow), "T2/E  -<>- pn");
  server.script("GET", "/api/curriculum/topics/T2/lessons", dev::Reply::json(200, test::lessonsReply({"C"})));
  flow.switchToTopic(topics[2]);  // cached: no fetch
  // Checked without waiting, since a cached topic is in place when the call returns.
  EXPECT_EQ(where(flow), "T3/E E,F -<>F pn");
  flow.switchToTopic(topics[1]);
  ASSERT_TRUE(test::spinUntil([&] { return !flow.loadingLessons(); }));
  EXPECT_EQ(where(flow), "T2/C C -<>- pn");
  // The three requests are the held one, the failed one and the retry. Had the failure been cached
  // as an empty list, the third would be missing.
  EXPECT_EQ(countOf("GET", "/topics/T2/lessons"), 3);
  EXPECT_EQ(countOf("GET", "/topics/T3/lessons"), 1);
}

TEST_F(LessonPlayer, ReloadFetchesTheCachedTopicAgainAndDropsTheOlderUnitData) {
  // The first answer is held and comes after the reload's.
  auto topicAnswers = std::make_shared<std::atomic<int>>(0);
  // The first request gets 0 from the counter and is held; later ones are answered at once. The
  // handler shares ownership of the counter, which is atomic because requests may be served on
  // another thread.
  server.script("GET", "/api/curriculum/units/1/topics", [topicAnswers](const dev::RecordedRequest&) {
    if ((*topicAnswers)++ == 0)
      return test::heldAnswer(
          R"({"topics":[{"id":"T1","name":"Old","progress":{"completed":0,"total":2}}]})");
    return dev::Reply::json(200,
                            R"({"topics":[{"id":"T1","name":"Fresh","progress":{"completed":1,"total":2}},)"
                            R"({"id":"T9","name":"No progress"}]})");
  });
  server.script(
      "GET", "/api/progress/profiles/p-1/tree",
      dev::Reply::json(200, R"({"tree":{"topics":[{"id":"T1","progress":{"fractional_completed":0.25}},)"
                            R"({"id":"T9","progress":{"fractional_completed":0.5}}]}})"));
  server.script(
      "GET", "/api/lookups/units",
      dev::Reply::json(200, R"({"units":[{"id":"1","name":"Maths"},{"id":"2","name":"Science"}]})"));
  server.script("GET", "/api/curriculum/topics/T1/lessons",
                dev::Reply::json(200, test::lessonsReply({"X", "Y"})));
  LessonPlayerFlow flow(argsAt());
  const test::AnswersTakenIn answers(server);
  flow.start();
  // Both loads run on their own connections, so the reload goes out only once
  // the first load's request is in: the held answer is then surely the first's.
  ASSERT_TRUE(test::spinUntil([&] { return countOf("GET", "/units/1/topics") == 1; }));
  flow.reloadPage();
  EXPECT_TRUE(flow.loadingLessons());
  // Waits for both parts of the reload, the lessons and the units, before the older answer is let
  // go.
  ASSERT_TRUE(test::spinUntil([&] { return !flow.loadingLessons() && flow.siblingUnits().size() == 2; }));
  ASSERT_TRUE(test::releaseHeld(server));  // the first unit data comes last
  ASSERT_TRUE(answers.waitForAll());
  // Lesson A is not in the new list, so the first new lesson, X, becomes active.
  EXPECT_EQ(where(flow), "T1/X X,Y -<>Y .n");
  ASSERT_EQ(flow.unitTopics().size(), 2u);
  EXPECT_EQ(flow.unitTopics()[0].name, QStringLiteral("Fresh"));
  EXPECT_EQ(flow.activeTopic().name, QStringLiteral("Fresh"));
  // The tree's value wins over the counts in the topic itself, where 1 of 2 would give 0.5.
  EXPECT_EQ(flow.activeTopic().progress->fractionalCompleted, 0.25);
  EXPECT_FALSE(flow.unitTopics()[1].progress);  // no record to carry the fraction
}

TEST_F(LessonPlayer, FailedTopicsKeepTheListWithTheFractionsApplied) {
  server.script("GET", "/api/curriculum/units/1/topics", dev::Reply::json(500, "{}"));
  server.script("GET", "/api/lookups/units", dev::Reply::json(500, "{}"));
  server.script(
      "GET", "/api/progress/profiles/p-1/tree",
      dev::Reply::json(200, R"({"tree":{"topics":[{"id":"T2","progress":{"fractional_completed":0.75}}]}})"));
  auto args = argsAt();
  // Starts at 0.1 so that the change to 0.75 can be seen; the topic also needs a progress record
  // of its own, because a fraction is not applied to a topic without one.
  args.unitTopics[1] = test::topicOf(QStringLiteral("T2"), 0.1);
  LessonPlayerFlow flow(args);
  flow.start();
  ASSERT_TRUE(test::spinUntil([&] { return flow.unitTopics()[1].progress->fractionalCompleted == 0.75; }));
  // All three topics from the arguments are still there after the failed request.
  EXPECT_EQ(flow.unitTopics().size(), 3u);
  EXPECT_EQ(flow.siblingUnits().size(), 1u);
  EXPECT_EQ(flow.siblingLevels().size(), 1u);  // the card has no programme
}

TEST_F(LessonPlayer, UnitAndLevelChangesReplaceThePlayerByTheBrowser) {
  server.script("GET", "/api/lookups/units", [](const dev::RecordedRequest& r) {
    if (r.queryParam("program_level_id") == "2")
      return dev::Reply::json(200, R"({"units":[{"id":"7","name":"Science"},{"id":"8","name":"Art"}]})");
    return dev::Reply::json(200, R"({"units":[]})");
  });
  LessonPlayerFlow flow(argsAt());
  std::vector<TopicLessonsArgs> opened;
  QObject::connect(&flow, &LessonPlayerFlow::browserRequested,
                   [&](const TopicLessonsArgs& a) { opened.push_back(a); });
  // Looks at the latest browser request only, with "-" standing for no chosen topic. The ASSERT
  // ends this lambda alone, not the test.
  const auto open = [&](const char* unit, const char* level, const char* topic) {
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().unit.id, QString::fromUtf8(unit));
    EXPECT_EQ(opened.back().level.id, QString::fromUtf8(level));
    EXPECT_EQ(opened.back().initialTopicId.value_or(QStringLiteral("-")), QString::fromUtf8(topic));
    EXPECT_EQ(opened.back().profileCard.profile.id, QStringLiteral("p-1"));
  };

  // Choosing the unit already shown is not a change and opens nothing.
  flow.changeUnit(flow.args().unit);
  EXPECT_TRUE(opened.empty());
  Unit other;
  other.id = QStringLiteral("2");
  flow.changeUnit(other);
  // Checked without waiting: a unit change needs no answer from the server, whereas a level change
  // first has to ask for the level's units.
  open("2", "1", "-");

  opened.clear();
  flow.changeLevel(flow.args().level);
  flow.changeLevel(ProgramLevel{QStringLiteral("3"), {}, QStringLiteral("Empty"), std::nullopt});
  ASSERT_TRUE(test::waitUntilQuiet());  // the empty level's units answered
  // Neither call opened a browser: the first named the level already shown, the second a level
  // without units to open at.
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(countOf("GET", "/api/lookups/units"), 1);  // none for the level shown
  flow.changeLevel(ProgramLevel{QStringLiteral("2"), {}, QStringLiteral("Grade 5"), std::nullopt});
  ASSERT_TRUE(test::spinUntil([&] { return !opened.empty(); }));
  // The browser opens at the first unit of the new level, 7 and not 8.
  open("7", "2", "-");

  flow.switchToTopic(flow.args().unitTopics[1]);
  const TopicLessonsArgs back = flow.backTarget();
  EXPECT_EQ(back.unit.id, QStringLiteral("1"));
  // The way back follows the topic now active, T2, and not the one the player was opened with.
  EXPECT_EQ(back.initialTopicId, QStringLiteral("T2"));
}

TEST_F(LessonPlayer, BookmarkToggleSendsOneRequestAtATimeAndRevertsOnFailure) {
  server.script("GET", "/api/bookmarks/profiles/:id/lessons/:lesson",
                dev::Reply::json(200, R"({"bookmarked":false})"), 1);
  server.script("POST", "/api/bookmarks/profiles/:id/lessons/:lesson",
                test::heldAnswer(R"({"bookmark":{}})", 201), 1);
  server.script("DELETE", "/api/bookmarks/profiles/:id/lessons/:lesson",
                dev::Reply::json(500, R"({"message":"Server is down"})"));
  LessonPlayerFlow flow(argsAt());
  QStringList failures;
  QObject::connect(&flow, &LessonPlayerFlow::bookmarkFailed, [&](const QString& m) { failures << m; });
  const test::AnswersTakenIn answers(server);
  flow.start();

  // Toggled before the state arrived: the older "not bookmarked" is dropped.
  flow.toggleBookmark();
  // The new state shows at once, before the server has confirmed it.
  EXPECT_TRUE(flow.bookmarked());
  EXPECT_TRUE(flow.bookmarkBusy());
  flow.toggleBookmark();  // in flight: nothing
  ASSERT_TRUE(test::spinUntil([&] { return countOf("POST", "/api/bookmarks/") == 1; }));
  ASSERT_TRUE(answers.waitForAll(1));  // every answer but the held add
  // The server's "not bookmarked" is in by now, but it was asked before the toggle and must not
  // undo it.
  EXPECT_TRUE(flow.bookmarked());
  EXPECT_TRUE(flow.bookmarkBusy());
  server.releaseStalls();
  ASSERT_TRUE(test::spinUntil([&] { return !flow.bookmarkBusy(); }));
  EXPECT_TRUE(flow.bookmarked());
  EXPECT_EQ(countOf("POST", "/api/bookmarks/"), 1);

  flow.toggleBookmark();
  // Shown as removed at first; the failing DELETE then brings the bookmark back.
  EXPECT_FALSE(flow.bookmarked());
  ASSERT_TRUE(test::spinUntil([&] { return !flow.bookmarkBusy(); }));
  EXPECT_TRUE(flow.bookmarked());
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Bookmark failed: "))) << failures[0].toStdString();
  // The prefix "Bookmark failed: " is 17 characters long, so a longer text proves that a reason
  // follows it.
  EXPECT_GT(failures[0].size(), 17);
}

// The labels are tried in order: the programme's name, then the school's cover, then the text for
// neither. The last step keeps the school subscription in the card to show that the programme goes
// before it.
TEST_F(LessonPlayer, ProgramLabelFallsBackToTheSchoolOrNoProgram) {
  ProfileCard card;
  EXPECT_EQ(student::programLabel(card), QStringLiteral("No program set"));
  card.subscription = SubscriptionSummary{};
  card.subscription->source = QStringLiteral("school");
  EXPECT_EQ(student::programLabel(card), QStringLiteral("Covered by your school"));
  card.program = ProgramSummary{QStringLiteral("9"), std::nullopt, QStringLiteral("CBC Grade 4"), 2};
  EXPECT_EQ(student::programLabel(card), QStringLiteral("CBC Grade 4"));
}

}  // namespace
}  // namespace ovk
