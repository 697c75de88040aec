/*
 * Drives the lesson player screen against a scripted local server and checks what it shows, what
 * it posts and which page it leads to. demoArgs builds lessons A, B and C and scripts the unit's
 * answers. A test scripts any further answers it needs, opens the player through the fixture, and
 * then acts through mouse clicks or through the screen's flow. Work that waits on the server, a
 * web page or a player is awaited with spinUntil, while settle lets posted events run before
 * widgets are read. Held answers keep a request in flight until the test releases it, so the state
 * in between can be checked.
 */
#include "ui/student/screens/player/lesson_player_screen.h"

#include "core/platform/files/desktop_files.h"
#include "core/student/flows/lesson_player_flow.h"
#include "model/demo_video.h"
#include "support/answers.h"
#include "support/player_fixture.h"
#include "support/web_test_util.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/student/screens/player/components/bottom_nav.h"
#include "ui/student/screens/player/components/media_renderer.h"
#include "ui/student/screens/player/components/player_header.h"
#include "ui/student/screens/player/components/player_pane.h"
#include "ui/student/screens/player/components/player_sidebar.h"
#include "ui/student/screens/player/components/player_widgets.h"
#include "ui/student/screens/player/read_notes/external_note_card.h"
#include "ui/student/screens/player/read_notes/read_notes_body.h"
#include "ui/student/screens/player/read_notes/read_notes_header.h"
#include "ui/student/screens/topics/components/topic_row.h"
#include "webview/platform/webview/web_view.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using student::LessonPlayerArgs;
using student::LessonPlayerScreen;

using LessonPlayer = test::PlayerTest;

void settle() { test::settlePosted(); }

// What the window system sends for a double click: press, release, double click, release.
void doubleClick(QWidget* w) {
  // QWidget by default handles a double-click event as another press, so a button that keeps this
  // default gets two full clicks from these four events. That is what lets the tests tell whether
  // a second click acts again.
  QTest::mousePress(w, Qt::LeftButton);
  QTest::mouseRelease(w, Qt::LeftButton);
  QTest::mouseDClick(w, Qt::LeftButton);
  QTest::mouseRelease(w, Qt::LeftButton);
}

// The unit's topics with their progress as the server gives them for `args`,
// and the level's units.
void scriptUnit(dev::DevServer& server, const LessonPlayerArgs& args) {
  // Starts as an explicit array, so that a unit without topics is sent as [] and not as null.
  nlohmann::ordered_json topics = nlohmann::ordered_json::array();
  for (const auto& t : args.unitTopics) {
    nlohmann::ordered_json topic{{"id", t.id.toStdString()}, {"name", t.name.toStdString()}};
    // A topic without progress is sent without the key. Where there is progress but no fraction,
    // the fraction goes out as 0.
    if (t.progress)
      topic["progress"] = {{"completed", t.progress->completed},
                           {"total", t.progress->total},
                           {"fractional_completed", t.progress->fractionalCompleted.value_or(0)}};
    topics.push_back(topic);
  }
  // The path holds unit 1, so the answer fits arguments whose unit has that id, as demoArgs sets
  // it.
  server.script("GET", "/api/curriculum/units/1/topics",
                dev::Reply::json(200, nlohmann::ordered_json{{"topics", topics}}.dump()));
  server.script(
      "GET", "/api/lookups/units",
      dev::Reply::json(200, R"({"units":[{"id":"1","name":"Mathematics"},{"id":"2","name":"Science"}]})"));
}

// The demo lessons: a video, a read-along one and a lesson without media.
LessonPlayerArgs demoArgs(dev::DevServer& server, int open = 0) {
  // `open` is an index into the lessons: 0 is the video, 1 the read-along lesson, 2 the one
  // without media. It is not checked, so it must stay within 0 to 2.
  const std::string base = server.baseUrl();
  LessonPlayerArgs a;
  a.profileCard.profile.id = QStringLiteral("p-1");
  a.profileCard.profile.name = QStringLiteral("Amani");
  a.profileCard.program = ProgramSummary{QStringLiteral("1"), std::nullopt, QStringLiteral("CBC Primary"), 2};
  a.level =
      ProgramLevel{QStringLiteral("1"), QStringLiteral("G4"), QStringLiteral("Grade 4"), QStringLiteral("1")};
  a.unit.id = QStringLiteral("1");
  a.unit.name = QStringLiteral("Mathematics");
  a.unitTopics = {test::topicOf(QStringLiteral("T1"), 0.5), test::topicOf(QStringLiteral("T2"), 0.03),
                  test::topicOf(QStringLiteral("T3"))};
  a.unitTopics[0].name = QStringLiteral("Fractions");
  a.unitTopics[1].name = QStringLiteral("Decimals");
  a.unitTopics[2].name = QStringLiteral("Measuring length");
  // This is a copy, so the names have to be set first, or the open topic would lack the name its
  // entry in the unit has.
  a.topic = a.unitTopics[0];
  // The empty list asks for no media kinds. A and B then get one medium each by hand, and C keeps
  // none.
  auto video = test::lessonOf(QStringLiteral("A"), {});
  video.name = QStringLiteral("What is a fraction?");
  video.media = {test::medium(QStringLiteral("A"), QStringLiteral("VIDEO"))};
  // Media addresses are built on the running server's own base address, so the player fetches them
  // from there.
  video.media[0].signedUrl = QString::fromStdString(base) + QStringLiteral("/media/demo-lesson.mp4");
  auto readAlong = test::lessonOf(QStringLiteral("B"), {});
  readAlong.name = QStringLiteral("Adding fractions");
  readAlong.media = {test::medium(QStringLiteral("B"), QStringLiteral("READ_NOTES"))};
  readAlong.media[0].signedUrl = QString::fromStdString(base) + QStringLiteral("/media/lesson-1.wav");
  auto bare = test::lessonOf(QStringLiteral("C"), {});
  bare.name = QStringLiteral("Fractions in the kitchen");
  a.lessons = {video, readAlong, bare};
  a.lesson = a.lessons[std::size_t(open)];
  // The topics are turned into JSON at this call, so it comes after their names and progress are
  // complete.
  scriptUnit(server, a);
  return a;
}

// Opens on the first lesson, where only the next chip shows, then jumps to the last, where only
// the previous one does.
TEST_F(LessonPlayer, VideoLessonShowsItsKindChipsAndHeader) {
  auto* screen = openPlayer(demoArgs(server));
  ASSERT_NE(screen, nullptr);
  settle();
  const auto* pane = screen->pane();
  EXPECT_EQ(pane->caption()->text(), QStringLiteral("VIDEO LESSON"));
  EXPECT_TRUE(pane->downloadButton()->isEnabled());
  EXPECT_EQ(screen->header()->title(), QStringLiteral("CBC Primary | Amani"));
  // isVisibleTo asks whether the chip would show if the screen did, so the result depends on the
  // chip and its parents below the screen and not on the window.
  EXPECT_FALSE(pane->bottomNav()->prevChip()->isVisibleTo(screen));
  ASSERT_TRUE(pane->bottomNav()->nextChip()->isVisibleTo(screen));
  EXPECT_EQ(pane->bottomNav()->nextChip()->lessonName(), QStringLiteral("Adding fractions"));
  ASSERT_EQ(screen->sidebar()->rows().size(), 3u);
  EXPECT_TRUE(screen->sidebar()->rows()[0]->isActive());
  // Topic T2 is built with 0.03, but its bar shows 0.08: a small share is drawn longer than it is.
  EXPECT_DOUBLE_EQ(screen->sidebar()->rows()[1]->progressBar()->shown(), 0.08);
  EXPECT_EQ(screen->sidebar()->width(), 280);

  // The lesson without media: "LESSON", nothing to download, and the end of the topic.
  screen->flow()->switchToLesson(screen->flow()->lessons()[2]);
  settle();
  EXPECT_EQ(pane->caption()->text(), QStringLiteral("LESSON"));
  EXPECT_FALSE(pane->downloadButton()->isEnabled());
  EXPECT_TRUE(pane->bottomNav()->prevChip()->isVisibleTo(screen));
  // A next topic exists, but no next lesson in this one: no chip.
  EXPECT_FALSE(pane->bottomNav()->nextChip()->isVisibleTo(screen));
  // Its text is grey on the pane's ground; black is for video only.
  auto* renderer = pane->findChild<student::MediaRenderer*>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->view(), student::MediaRenderer::View::NoMedium);
  // Two window sizes, since the ground must not turn black in either layout.
  for (const QSize size : {QSize(1280, 800), QSize(900, 700)}) {
    view->resize(size);
    settle();
    const QImage shot = view->grab().toImage();
    // The grab covers the whole view, so the renderer's point is mapped into it. The two samples
    // lie 4 pixels below the renderer's top edge, one near its left corner and one about halfway
    // across.
    const QPoint corner = renderer->mapTo(view.get(), QPoint(4, 4));
    EXPECT_NE(shot.pixelColor(corner), QColor(Qt::black)) << size.width();
    EXPECT_NE(shot.pixelColor(corner + QPoint(renderer->width() / 2, 0)), QColor(Qt::black)) << size.width();
    shoot(view.get(), QStringLiteral("player_no_medium_%1").arg(size.width()));
  }
}

// The real page of the demo video reports to the player, and the player to the server.
TEST_F(LessonPlayer, DemoVideoProgressReachesTheServer) {
  if (!dev::demoVideoPath()) GTEST_SKIP() << "built without ffmpeg: no demo video";
  auto* screen = openPlayer(demoArgs(server));
  WebView* web = nullptr;
  // The web view is found by search in each pass, since it need not exist yet when the screen
  // opens.
  ASSERT_TRUE(test::spinUntil([&] { return (web = screen->findChild<WebView*>()) != nullptr; }));
  ASSERT_TRUE(test::spinUntil([&] {
    // The typeof guard gives 0 until the page's script has defined m, where a bare m would raise
    // an error. A readyState of 1 or more means that the video's metadata is loaded.
    const auto ready = test::evaluate(*web, QStringLiteral("typeof m !== 'undefined' ? m.readyState : 0"));
    return ready && ready->toInt() >= 1;
  }));
  // Muted, since browser engines may refuse to start sound without a user gesture. The closing
  // true gives the script a plain result in place of the promise that play() returns.
  test::evaluate(*web, QStringLiteral("m.muted = true; m.play(); true"));
  ASSERT_TRUE(test::spinUntil([&] { return countOf("POST", "/lessons/A/position") >= 1; }));
  // A report names the lesson first and then the medium, here A and A-video.
  EXPECT_TRUE(positionReports().front().startsWith(QStringLiteral("A:A-video ")))
      << positionReports().front().toStdString();
  ASSERT_TRUE(test::spinUntil([&] {  // a second of frames
    const auto at = test::evaluate(*web, QStringLiteral("m.currentTime"));
    return at && at->toDouble() >= 1.0;
  }));
  test::evaluate(*web, QStringLiteral("m.pause(); true"));
  shoot(view.get(), QStringLiteral("player-video"));
}

TEST_F(LessonPlayer, DoubleClickOnAChipOrATopicActsOnce) {
  auto args = demoArgs(server);
  args.lessons[1] = test::lessonOf(QStringLiteral("B"));  // all three play in the standard pane
  args.lessons[2] = test::lessonOf(QStringLiteral("C"));
  // The answer is held, so the second click on the topic arrives while the first one's request is
  // still in flight.
  server.script("GET", "/api/curriculum/topics/T2/lessons", test::heldAnswer(test::lessonsReply({"D", "E"})));
  auto* screen = openPlayer(args);
  settle();
  // From A, one step leads to B. If both clicks counted, the player would end on C.
  doubleClick(screen->pane()->bottomNav()->nextChip());
  settle();
  EXPECT_EQ(screen->flow()->activeLesson().id, QStringLiteral("B"));

  doubleClick(screen->sidebar()->rows()[1]);
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->activeLesson().id == QStringLiteral("D"); }));
  ASSERT_TRUE(test::waitUntilQuiet());  // what the second click set going is done
  // One request for the topic's lessons, though its row was clicked twice.
  EXPECT_EQ(countOf("GET", "/api/curriculum/topics/T2/lessons"), 1);
  EXPECT_TRUE(screen->sidebar()->rows()[1]->isActive());
}

// A unit of 100,000 topics: the sidebar makes the rows near the view only,
// reaches the last topic and chooses it.
TEST_F(LessonPlayer, ASidebarOfManyTopicsMakesOnlyTheRowsInView) {
  std::vector<catalogue::Topic> topics(100000);
  for (std::size_t i = 0; i < topics.size(); ++i) {
    topics[i].id = QStringLiteral("t%1").arg(i);
    topics[i].name = QStringLiteral("Topic %1").arg(i);
  }
  // Declared before the sidebar, whose callback writes to it by reference, so it outlives the
  // sidebar.
  QString chosen;
  // The sidebar stands alone here, without a screen or a flow. Of its callbacks only the one for a
  // chosen topic is given.
  student::PlayerSidebar sidebar(QStringLiteral("p-1"),
                                 {{}, {}, [&](const catalogue::Topic& topic) { chosen = topic.id; }});
  Unit unit;
  unit.id = QStringLiteral("u-1");
  sidebar.resize(student::PlayerSidebar::kWidth, 700);
  sidebar.set(QStringLiteral("Grade 4"), unit, {unit}, topics, topics[3], {}, QString());
  sidebar.show();
  ASSERT_TRUE(test::waitExposed(&sidebar));
  ASSERT_TRUE(test::spinUntil([&] { return sidebar.rows().size() > 3; }));
  // The bound is loose on purpose for a 700 pixel high list: what counts is that it is far below
  // 100,000.
  EXPECT_LE(sidebar.rows().size(), 60u);
  // The list is still at its top, so row 3 is topic 3, the one passed as open. Its neighbour must
  // not be marked too.
  EXPECT_TRUE(sidebar.rows()[3]->isActive());
  EXPECT_FALSE(sidebar.rows()[4]->isActive());

  auto* list = sidebar.findChild<LazyGrid*>(QStringLiteral("sidebar-topics"));
  ASSERT_NE(list, nullptr);
  QScrollBar* bar = list->verticalScrollBar();
  // The end of the range can move while rows are being made, so each pass goes to the current
  // maximum again. The wait ends only when the last topic has its item and the bar still stands at
  // the end.
  ASSERT_TRUE(test::spinUntil([&] {
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    return list->madeItems().count(topics.size() - 1) > 0 && bar->value() == bar->maximum();
  }));
  // The same bound after the jump: rows left behind do not pile up. The last of those remaining
  // belongs to the last topic, t99999.
  EXPECT_LE(sidebar.rows().size(), 60u);
  student::TopicRow* last = sidebar.rows().back();
  EXPECT_EQ(last->topic().id, QStringLiteral("t99999"));
  QTest::mouseClick(last, Qt::LeftButton);
  EXPECT_EQ(chosen, QStringLiteral("t99999"));
}

TEST_F(LessonPlayer, BookmarkShowsASpinnerInFlightAndRevertsWithAMessage) {
  // A failure that is held back: the spinner can be checked while the request is open, and the
  // revert once the answer is released.
  server.script("POST", "/api/bookmarks/profiles/:id/lessons/:lesson",
                test::heldAnswer(R"({"message":"Service unavailable"})", 500));
  auto* screen = openPlayer(demoArgs(server));
  settle();
  auto* bookmark = screen->pane()->bookmark();
  EXPECT_EQ(bookmark->button()->toolTip(), QStringLiteral("Bookmark this lesson"));
  QTest::mouseClick(bookmark->button(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(bookmark->busy());
  // The spinner takes the button's place, so the button cannot be clicked again while the request
  // runs.
  EXPECT_FALSE(bookmark->button()->isVisibleTo(screen));
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(test::spinUntil([&] { return !bookmark->busy(); }));
  settle();
  // The same text as before the click, so the lesson counts as not bookmarked again.
  EXPECT_EQ(bookmark->button()->toolTip(), QStringLiteral("Bookmark this lesson"));
  // A plain one-line snack bar, as for every bookmark message.
  auto* snack = SnackBar::of(screen)->currentPlain();
  ASSERT_NE(snack, nullptr);
  EXPECT_TRUE(snack->message().startsWith(QStringLiteral("Bookmark failed: ")))
      << snack->message().toStdString();
}

TEST_F(LessonPlayer, ReadAlongLessonPlaysItsNarrationBesideItsNotes) {
  const std::string pdf = server.baseUrl() + "/media/notes-1.pdf";
  server.script("GET", "/api/curriculum/lessons/B/notes",
                dev::Reply::json(200, R"({"notes":[{"id":"n-1","content_type":"application/pdf",)"
                                      R"("original_filename":"fractions.pdf","signed_url":")" +
                                          pdf + R"("}]})"));
  auto* screen = openPlayer(demoArgs(server, 1));
  // The pane appears before its notes have loaded, so the wait covers both. The null check comes
  // first because the condition also runs while there is no pane.
  ASSERT_TRUE(test::spinUntil(
      [&] { return screen->readNotesPane() && screen->readNotesPane()->flow()->hasNotes(); }));
  settle();
  auto* pane = screen->readNotesPane();
  auto* header = pane->header();
  ASSERT_FALSE(players.empty());
  // The fixture keeps guarded pointers to the players made, the newest last. That one plays this
  // pane's narration, and its pointer turns null when the player is destroyed.
  auto* player = players.back().data();
  EXPECT_TRUE(player->source.endsWith(QStringLiteral("/media/lesson-1.wav")));
  // The test plays the part of the audio backend: 125,000 ms is the 2:05 of the label and 65,000
  // ms its 1:05. The slider counts in milliseconds.
  player->loaded(125000ms);
  QTest::mouseClick(header->playButton(), Qt::LeftButton);
  player->advanceTo(65000ms);
  settle();
  EXPECT_EQ(header->timeLabel()->fullText(), QStringLiteral("1:05 / 2:05"));
  EXPECT_EQ(header->slider()->maximum(), 125000);
  EXPECT_EQ(header->slider()->value(), 65000);
  EXPECT_EQ(header->speedButton()->text(), QStringLiteral("1.0x"));
  QTest::mouseClick(header->speedButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(header->speedButton()->text(), QStringLiteral("1.25x"));
  // The notes are already loaded but stay covered until the toggle is pressed.
  EXPECT_EQ(pane->body()->shown(), QStringLiteral("pdf-covered"));
  EXPECT_EQ(header->notesToggle()->text(), QStringLiteral("Show Notes"));
  QTest::mouseClick(header->notesToggle(), Qt::LeftButton);
  settle();
  EXPECT_EQ(pane->body()->shown(), QStringLiteral("pdf"));
  EXPECT_EQ(header->notesToggle()->text(), QStringLiteral("Hide Notes"));
  ASSERT_TRUE(test::waitForPdfPage(*pane->findChild<WebView*>()));
  shoot(view.get(), QStringLiteral("player-read-along-notes"));

  // A tick of the narration reports under the read-along lesson. The pane's
  // own five-second tick may have reported already while the notes loaded on
  // a busy machine, so the test's tick counts from what came before it.
  const auto before = countOf("POST", "/lessons/B/position");
  pane->flow()->reportTick();
  ASSERT_TRUE(test::spinUntil([&] { return countOf("POST", "/lessons/B/position") > before; }));
  // The wider pattern finds no more reports than the one for lesson B, so none went out under
  // another lesson.
  EXPECT_EQ(countOf("POST", "/position"), countOf("POST", "/lessons/B/position"));

  // Back to the video lesson: the read-along pane and its player go.
  QTest::mouseClick(header->playButton(), Qt::LeftButton);  // pause
  QTest::mouseClick(pane->bottomNav()->prevChip(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return players.back().isNull(); }));
  // pane and header belonged to the view that has just gone, so from here on only the screen is
  // asked.
  EXPECT_EQ(screen->readNotesPane(), nullptr);
  EXPECT_EQ(screen->pane()->caption()->text(), QStringLiteral("VIDEO LESSON"));
}

TEST_F(LessonPlayer, NarrationThatCannotPlayShowsWhyInPlaceOfTheTime) {
  auto args = demoArgs(server, 1);
  // args.lesson is a copy of the list's entry, so the address is removed in the list and the entry
  // copied over again.
  args.lessons[1].media[0].signedUrl.reset();
  args.lesson = args.lessons[1];
  auto* screen = openPlayer(args);
  // Waits for the notes answer itself and not for hasNotes(), since this lesson ends up with "No
  // Notes".
  ASSERT_TRUE(
      test::spinUntil([&] { return screen->readNotesPane() && screen->readNotesPane()->flow()->notes(); }));
  settle();
  auto* header = screen->readNotesPane()->header();
  EXPECT_EQ(header->timeLabel()->fullText(), QStringLiteral("Audio unavailable offline."));
  EXPECT_FALSE(header->playButton()->isEnabled());
  EXPECT_FALSE(header->speedButton()->isEnabled());
  EXPECT_FALSE(header->muteButton()->isEnabled());
  EXPECT_FALSE(header->slider()->isEnabled());
  // Only the playback controls are switched off. Download stays enabled even without an address.
  EXPECT_TRUE(header->downloadButton()->isEnabled());
  EXPECT_EQ(header->notesToggle()->text(), QStringLiteral("No Notes"));
  EXPECT_FALSE(header->notesToggle()->isEnabled());
  EXPECT_EQ(screen->readNotesPane()->body()->shown(), QStringLiteral("none"));
  shoot(view.get(), QStringLiteral("player-audio-error"));
}

TEST_F(LessonPlayer, WordNoteOpensFromItsCardInTheDesktopsApplication) {
  server.script("GET", "/files/week-2.docx", dev::Reply::text(200, "PK-docx", "application/octet-stream"));
  // The note has no content_type, so its kind has to come from its file name or address.
  server.script(
      "GET", "/api/curriculum/lessons/B/notes",
      dev::Reply::json(200, R"({"notes":[{"id":"n-2","original_filename":"Week 2.docx","signed_url":")" +
                                server.baseUrl() + R"(/files/week-2.docx"}]})"));
  // Stands in for the desktop: it records the name of each file it is asked to open, without the
  // folder, and reports success.
  struct Desktop : NoDesktopFiles {
    QStringList opened;
    bool openWithAssociatedApp(const QString& path) override {
      opened << QFileInfo(path).fileName();
      return true;
    }
  };
  auto desktop = std::make_shared<Desktop>();
  // Installed before the player opens, so that the note card reaches this desktop and not a real
  // one.
  AppEnv::install<DesktopFiles>(desktop);
  auto* screen = openPlayer(demoArgs(server, 1));
  ASSERT_TRUE(test::spinUntil(
      [&] { return screen->readNotesPane() && screen->readNotesPane()->flow()->hasNotes(); }));
  settle();
  auto* body = screen->readNotesPane()->body();
  EXPECT_EQ(body->shown(), QStringLiteral("external"));
  auto* card = body->externalCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->icon()->iconName(), QStringLiteral("description"));
  // The second click falls while the note is being opened. The single entry in the list below
  // shows that it opened nothing more.
  doubleClick(card->openButton());
  EXPECT_EQ(card->openButton()->text(), QStringLiteral("Opening…"));
  ASSERT_TRUE(test::spinUntil([&] { return card->openButton()->text() == QStringLiteral("Open note"); }));
  // The local file is named after the note's id with the original extension: "Week 2.docx" is
  // opened as n-2.docx.
  EXPECT_EQ(desktop->opened, QStringList{QStringLiteral("n-2.docx")});
  EXPECT_FALSE(card->error()->isVisibleTo(card));
}

TEST_F(LessonPlayer, BackUnitAndHomeLeaveThePlayerAndTheCloseFlushesThePosition) {
  auto* screen = openPlayer(demoArgs(server));
  settle();
  // 12 of 20 seconds, not completed. This first report goes out while the player is open, so the
  // second one counted below comes from closing it.
  screen->flow()->reportProgress(QStringLiteral("A-video"), 12, 20, false, QStringLiteral("seconds"));
  ASSERT_TRUE(test::spinUntil([&] { return countOf("POST", "/lessons/A/position") == 1; }));
  screen->flow()->switchToTopic(screen->flow()->args().unitTopics[1]);  // fetch fails: lesson A stays
  ASSERT_TRUE(test::spinUntil([&] { return !screen->flow()->loadingLessons(); }));
  // Leaving the player destroys the screen, and a guarded pointer can be asked about that without
  // touching freed memory.
  const QPointer<LessonPlayerScreen> watched = screen;
  QTest::mouseClick(screen->pane()->findChild<QToolButton*>(), Qt::LeftButton);  // the back arrow
  // The page is that of T2, the topic last chosen, although lesson A of the first topic was still
  // open. The last two parts are the unit and the topic.
  ASSERT_TRUE(test::spinUntil([&] { return shownPage() == QStringLiteral("topic-lessons 1/1/T2"); }));
  ASSERT_TRUE(test::spinUntil([&] { return watched.isNull(); }));
  ASSERT_TRUE(test::spinUntil([&] { return countOf("POST", "/lessons/A/position") == 2; }));

  // Each way out destroys the screen, so the player is opened anew for the next one.
  screen = openPlayer(demoArgs(server));
  settle();
  Unit science;
  science.id = QStringLiteral("2");
  screen->flow()->changeUnit(science);
  // The dash stands where the topic would be: a change of unit leads to the new unit with no topic
  // chosen.
  ASSERT_TRUE(test::spinUntil([&] { return shownPage() == QStringLiteral("topic-lessons 1/2/-"); }));

  screen = openPlayer(demoArgs(server));
  settle();
  QTest::mouseClick(screen->header()->homeLink(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return shownPage() == QStringLiteral("student-home p-1"); }));
}

}  // namespace
}  // namespace ovk
