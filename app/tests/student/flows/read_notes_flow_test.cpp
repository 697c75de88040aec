/*
 * Drives a lesson's narration controls and note list through a fake audio player and a scripted
 * server, then the card that hands a note to another application. The fixture replaces the desktop
 * with a recorder and gives lessons an empty note list by default. A flow built by makeFlow turns
 * its progress callbacks into lines of text, so tests press controls, move the fake's position by
 * hand and compare the lines, the fake's call log and the paths opened. Answers from the server
 * arrive through the event loop, so those tests spin until the flow's state changes before
 * checking it.
 */
#include "core/student/flows/read_notes_flow.h"

#include "core/platform/files/desktop_files.h"
#include "core/services/offline_media/media_resolver.h"
#include "core/student/flows/external_note_flow.h"
#include "support/answers.h"
#include "support/fake_audio_player.h"
#include "support/player_fixture.h"
#include "support/test_env.h"
#include "ui/student/screens/player/read_notes/external_note_card.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using student::ExternalNoteFlow;
using student::ReadNotesFlow;
using test::FakeAudioPlayer;

// Hands every document to nobody and remembers it.
class RecordingDesktop : public NoDesktopFiles {
 public:
  QStringList opened;
  // The result of the next handover; false plays the part of a desktop with no application for the
  // document. The path is recorded either way.
  bool answer = true;
  bool openWithAssociatedApp(const QString& path) override {
    opened << path;
    return answer;
  }
};

class ReadNotesPaneTest : public test::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    desktop = std::make_shared<RecordingDesktop>();
    AppEnv::install<DesktopFiles>(desktop);
    // setLesson asks for notes even where a test is about audio, so lessons need some answer.
    // Tests about notes script the exact lesson path in addition.
    server.script("GET", "/api/curriculum/lessons/:id/notes", dev::Reply::json(200, R"({"notes":[]})"));
  }

  std::unique_ptr<ReadNotesFlow> makeFlow() {
    // The flow owns the player and deletes it, while the fixture keeps a bare pointer to look
    // inside. `fake` is therefore valid just as long as the flow made last, and another makeFlow
    // call points it at a new player.
    fake = new FakeAudioPlayer;
    return std::make_unique<ReadNotesFlow>(
        fake, QStringLiteral("p-1"),
        [this](const QString& id, double position, std::optional<double> duration, bool completed,
               const QString& unit) {
          // A line reads "id position/duration unit", with "-" for an unknown duration and " done"
          // before the unit on completion. At 5003 ms of a 12 s track this gives "L1-read_notes
          // 5.003/12 seconds".
          reports << id + u' ' + QString::number(position) + u'/' +
                         (duration ? QString::number(*duration) : QStringLiteral("-")) +
                         (completed ? QStringLiteral(" done") : QString()) + u' ' + unit;
        });
  }
  static catalogue::Lesson readAlong(const QString& id, const QString& extension = QStringLiteral(".mp3")) {
    catalogue::Lesson l = test::lessonOf(id, {});
    // The video comes first so that narrationOf has to choose by type, not by position. The
    // narration stays at index 1, which the refused address test edits. An empty extension
    // produces a narration without an address.
    l.media = {test::medium(id, QStringLiteral("VIDEO"), QStringLiteral(".mp4")),
               test::medium(id, QStringLiteral("READ_NOTES"), extension)};
    return l;
  }
  // The last call `fake` got that starts with `prefix`.
  QString lastCall(const QString& prefix) const {
    // The index is signed so that an empty log starts at -1 and skips the loop; no match gives an
    // empty string.
    for (qsizetype i = fake->calls.size() - 1; i >= 0; --i)
      if (fake->calls[i].startsWith(prefix)) return fake->calls[i];
    return {};
  }
  void notesFor(const char* lesson, std::string body) {
    server.script("GET", std::string("/api/curriculum/lessons/") + lesson + "/notes",
                  dev::Reply::json(200, std::move(body)));
  }
  std::string noteJson(const char* id, const char* file, const std::string& url) {
    // The arguments go into the JSON unescaped, so they must hold no quotes or backslashes.
    return std::string(R"({"notes":[{"id":")") + id + R"(","original_filename":")" + file +
           R"(","signed_url":")" + url + R"("}]})";
  }

  std::shared_ptr<RecordingDesktop> desktop;
  FakeAudioPlayer* fake = nullptr;
  QStringList reports;
};

TEST_F(ReadNotesPaneTest, ReportsEveryFiveSecondsWhilePlayingAndOnceAtTheEnd) {
  auto flow = makeFlow();
  const QTimer* timer = flow->findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // The interval is checked but never waited for; the steps below call reportTick directly, which
  // keeps the test fast and its positions exact.
  EXPECT_EQ(timer->intervalAsDuration(), 5000ms);
  flow->setLesson(readAlong(QStringLiteral("L1")),
                  ReadNotesFlow::narrationOf(readAlong(QStringLiteral("L1"))));
  EXPECT_EQ(fake->source, QStringLiteral("https://cdn.test/L1-read_notes.mp3"));
  EXPECT_FALSE(fake->calls.contains(QStringLiteral("play")));  // it does not start by itself

  struct Row {
    const char* what;
    std::function<void()> step;
    const char* report;  // nullptr: none
  };
  // The rows are one continuous session: each step starts from the state the previous one left, so
  // they cannot be reordered or run alone. The duration is "-" until `loaded` supplies 12 s, and
  // the end reports by itself, without a tick.
  const std::vector<Row> rows = {
      {"not playing yet", [&] { flow->reportTick(); }, nullptr},
      {"duration not known yet", [&] { flow->togglePlay(), fake->advanceTo(2500ms), flow->reportTick(); },
       "L1-read_notes 2.5/- seconds"},
      {"at 5 s", [&] { fake->loaded(12000ms), fake->advanceTo(5003ms), flow->reportTick(); },
       "L1-read_notes 5.003/12 seconds"},
      {"at 10 s", [&] { fake->advanceTo(10000ms), flow->reportTick(); }, "L1-read_notes 10/12 seconds"},
      {"paused", [&] { flow->togglePlay(), flow->reportTick(); }, nullptr},
      {"the end", [&] { flow->togglePlay(), fake->reachEnd(); }, "L1-read_notes 12/12 done seconds"},
      {"after the end", [&] { flow->reportTick(); }, nullptr},
  };
  qsizetype count = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.step();
    if (row.report) {
      // The count grows only for rows that expect a report, and the assertion stops the test
      // before back() could read an empty list. The comparison after the block also catches a
      // report nobody expected.
      ASSERT_EQ(reports.size(), ++count);
      EXPECT_EQ(reports.back().toStdString(), row.report);
    }
    EXPECT_EQ(reports.size(), count);
  }
  EXPECT_TRUE(fake->keepSourceAfterEnd);  // the narration can be played again
  // The QPointer is taken while the player lives, because it turns null when the object is
  // deleted, whereas `fake` would be left dangling by the reset.
  const QPointer<FakeAudioPlayer> player = fake;
  flow.reset();
  EXPECT_TRUE(player.isNull());  // disposed and deleted with the pane's flow
}

TEST_F(ReadNotesPaneTest, SpeedCyclesSixRatesAndMuteCarriesToTheNextLesson) {
  auto flow = makeFlow();
  const auto l1 = readAlong(QStringLiteral("L1")), l2 = readAlong(QStringLiteral("L2"));
  flow->setLesson(l1, ReadNotesFlow::narrationOf(l1));
  QStringList labels;
  // Five steps pass 2.0, wrap to 0.5 and stop at 0.75. That leaves a rate other than the normal
  // 1.0 for the lesson switch below to carry over.
  for (int i = 0; i < 5; ++i) {
    flow->cycleSpeed();
    labels << ReadNotesFlow::speedLabel(flow->speed());
  }
  // Whole rates are shown with one decimal and the others with two, hence "2.0x" beside "1.50x".
  EXPECT_EQ(labels.join(u','), QStringLiteral("1.25x,1.50x,2.0x,0.50x,0.75x"));
  EXPECT_EQ(fake->rate, 0.75);
  EXPECT_EQ(ReadNotesFlow::speedLabel(1.0), QStringLiteral("1.0x"));
  EXPECT_EQ(ReadNotesFlow::nextSpeed(1.75), 0.5);  // a rate outside the cycle starts it again
  EXPECT_EQ(ReadNotesFlow::nextSpeed(2.0), 0.5);

  flow->toggleMute();
  EXPECT_EQ(fake->volume, 0.0);
  // Emptying the log leaves just the calls of the switch, whose order matters: the old track
  // stops, the new source is set, and then rate and mute are applied again to it.
  fake->calls.clear();
  flow->setLesson(l2, ReadNotesFlow::narrationOf(l2));
  EXPECT_EQ(fake->calls.join(u';'),
            QStringLiteral("stop;setUrl https://cdn.test/L2-read_notes.mp3;rate 0.75;volume 0"));
  flow->toggleMute();
  EXPECT_EQ(fake->volume, 1.0);
  // The same narration again (a rebuild of the host) loads nothing.
  fake->calls.clear();
  flow->setLesson(l2, ReadNotesFlow::narrationOf(l2));
  EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(ReadNotesPaneTest, TimeFormatHasNoHourPart) {
  // Part seconds are cut off, not rounded, so 999 ms is still "0:00". Minutes run on past 59:
  // 3725000 ms is 3725 s, or 62 minutes and 5 seconds.
  const std::vector<std::pair<std::chrono::milliseconds, const char*>> rows = {
      {0ms, "0:00"}, {999ms, "0:00"}, {65000ms, "1:05"}, {3725000ms, "62:05"}};
  for (const auto& [d, text] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ReadNotesFlow::fmt(d).toStdString(), text);
  }
}

TEST_F(ReadNotesPaneTest, AudioErrorsDisableTheControls) {
  const QString cached = QStringLiteral("L4-read_notes");
  // A downloaded copy is found by the medium's id plus its extension in the profile's media
  // folder, so this name must match the id that readAlong gives L4's narration.
  QFile file(*cache->mediaDir(QStringLiteral("p-1")) + QStringLiteral("/") + cached + QStringLiteral(".mp3"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("ID3");
  file.close();
  struct Row {
    const char* what;
    catalogue::Lesson lesson;
    const char* error;   // nullptr: none
    const char* source;  // what the player was given
  };
  auto noUrl = readAlong(QStringLiteral("L2"), QString());
  auto badUrl = readAlong(QStringLiteral("L3"));
  // The address is passed on to the player, as the expected setUrl call shows, and the player's
  // refusal becomes the error.
  badUrl.media[1].signedUrl = QStringLiteral("ftp://cdn.test/L3.mp3");
  auto offline = readAlong(QStringLiteral("L4"), QString());
  const std::vector<Row> rows = {
      {"no narration", test::lessonOf(QStringLiteral("L1")), "This lesson has no audio track.", ""},
      {"no address and no copy", noUrl, "Audio unavailable offline.", ""},
      {"an address the player refuses", badUrl, "Unsupported audio address.", "setUrl ftp://cdn.test/L3.mp3"},
      {"the downloaded copy", offline, nullptr, "setFile "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto flow = makeFlow();
    flow->setLesson(row.lesson, ReadNotesFlow::narrationOf(row.lesson));
    EXPECT_EQ(flow->audioError().value_or(QStringLiteral("none")).toStdString(),
              row.error ? row.error : "none");
    EXPECT_EQ(flow->audioUnavailable(), row.error != nullptr);
    // Just the length of the expected text is compared, so "setFile " matches whatever folder the
    // cache uses.
    EXPECT_EQ(lastCall(QStringLiteral("set")).left(qsizetype(std::strlen(row.source))).toStdString(),
              row.source);
    // With an error set, the press must not reach the player; the row with the downloaded copy
    // shows that the same press does play otherwise.
    flow->togglePlay();
    EXPECT_EQ(fake->calls.contains(QStringLiteral("play")), row.error == nullptr);
  }
}

TEST_F(ReadNotesPaneTest, NotesOfTheLessonShownLastWinAndCloseOnASwitch) {
  const std::string url = server.baseUrl() + "/files/n.pdf";
  // L1's answer is held back once, so that L2's can overtake it.
  server.script("GET", "/api/curriculum/lessons/L1/notes", test::heldAnswer(noteJson("n-1", "one.pdf", url)),
                1);
  notesFor("L2", noteJson("n-2", "two.pdf", url));
  server.script("GET", "/api/curriculum/lessons/L3/notes", dev::Reply::json(500, "{}"));
  auto flow = makeFlow();
  const auto l1 = readAlong(QStringLiteral("L1")), l2 = readAlong(QStringLiteral("L2")),
             l3 = readAlong(QStringLiteral("L3"));
  // waitForAll on this object makes sure L1's late answer has been taken in before the last look
  // at the notes. Without it the check could pass merely because the answer was still on its way.
  const test::AnswersTakenIn answers(server);
  flow->setLesson(l1, ReadNotesFlow::narrationOf(l1));
  flow->setLesson(l2, ReadNotesFlow::narrationOf(l2));
  ASSERT_TRUE(test::spinUntil([&] { return flow->notes().has_value(); }));
  EXPECT_EQ(flow->notes()->front().id, QStringLiteral("n-2"));
  ASSERT_TRUE(test::releaseHeld(server));  // L1's answer comes last
  ASSERT_TRUE(answers.waitForAll());
  EXPECT_EQ(flow->notes()->front().id, QStringLiteral("n-2"));

  flow->toggleNotes();
  EXPECT_TRUE(flow->showNotes());
  flow->setLesson(l3, ReadNotesFlow::narrationOf(l3));
  EXPECT_FALSE(flow->showNotes());
  // No value means the request is still running, which differs from a list that arrived empty. The
  // failed request below ends in the second state, and toggleNotes then opens nothing.
  EXPECT_FALSE(flow->notes().has_value());  // loading
  ASSERT_TRUE(test::spinUntil([&] { return flow->notes().has_value(); }));
  EXPECT_FALSE(flow->hasNotes());  // a failed request is no notes
  flow->toggleNotes();
  EXPECT_FALSE(flow->showNotes());
}

// ---- The card of a note that opens in another application ----

LessonNote noteOf(const QString& name, std::optional<QString> url) {
  LessonNote n;
  // Notes made here share one id, and the cached copy is named after it with the file name's
  // extension: "Week 1.docx" is stored as n-7.docx. A test that needs a separate copy changes the
  // id.
  n.id = QStringLiteral("n-7");
  n.originalFilename = name;
  n.signedUrl = std::move(url);
  return n;
}

TEST_F(ReadNotesPaneTest, ExternalNoteIsFetchedAgainWhenItsCopyIsEmptyAndOpensOnce) {
  server.script("GET", "/files/notes.docx",
                dev::Reply::text(200, "PK-docx-bytes", "application/octet-stream"));
  const QString url = QString::fromStdString(server.baseUrl()) + QStringLiteral("/files/notes.docx");
  const QString copy = *cache->mediaDir(QStringLiteral("p-1")) + QStringLiteral("/n-7.docx");
  // A file of zero bytes stands where the finished copy belongs; the flow must treat it as missing
  // and download.
  QFile empty(copy);
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();

  ExternalNoteFlow card(noteOf(QStringLiteral("Week 1.docx"), url), QStringLiteral("p-1"));
  card.open();
  card.open();  // a second press while the first runs
  EXPECT_TRUE(card.opening());
  ASSERT_TRUE(test::spinUntil([&] { return !card.opening(); }));
  EXPECT_FALSE(card.error()) << card.error()->toStdString();
  EXPECT_EQ(desktop->opened, QStringList{QFileInfo(copy).absoluteFilePath()});
  // "PK-docx-bytes" is 13 bytes long, so the empty file was really replaced, and the single
  // request shows that the second press started no download of its own.
  EXPECT_EQ(QFileInfo(copy).size(), 13);
  EXPECT_EQ(countOf("GET", "/files/notes.docx"), 1);

  // Complete now: the next open takes the copy without a download.
  card.open();
  ASSERT_TRUE(test::spinUntil([&] { return !card.opening(); }));
  EXPECT_EQ(desktop->opened.size(), 2);
  EXPECT_EQ(countOf("GET", "/files/notes.docx"), 1);
}

TEST_F(ReadNotesPaneTest, ExternalNoteFailuresShowOnTheCard) {
  server.script("GET", "/files/gone.docx", dev::Reply::text(500, "no"));
  // The server would deliver this file, so the refusal can come only from its type.
  server.script("GET", "/files/tool.exe", dev::Reply::text(200, "MZ", "application/octet-stream"));
  const QString base = QString::fromStdString(server.baseUrl());
  struct Row {
    const char* what;
    LessonNote note;
    bool desktopAnswer;
    const char* error;
  };
  // The first row has an address that is present but empty, which counts as none.
  const std::vector<Row> rows = {
      {"no address", noteOf(QStringLiteral("a.docx"), QString()), true, "No download URL for this note."},
      {"download refused", noteOf(QStringLiteral("gone.docx"), base + QStringLiteral("/files/gone.docx")),
       true, "Something went wrong, please try again later."},
      {"not on the allow-list", noteOf(QStringLiteral("tool.exe"), base + QStringLiteral("/files/tool.exe")),
       true, "This note type cannot be opened here."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    desktop->answer = row.desktopAnswer;
    ExternalNoteFlow card(row.note, QStringLiteral("p-1"));
    card.open();
    ASSERT_TRUE(test::spinUntil([&] { return !card.opening(); }));
    EXPECT_EQ(card.error().value_or(QStringLiteral("none")).toStdString(), row.error);
  }
  // The desktop would have accepted each of these notes, so an empty list shows that every failure
  // stopped the card before the handover.
  EXPECT_TRUE(desktop->opened.isEmpty());

  // A document the desktop will not open: the card says so by the name it
  // shows, not by the cache's name for the copy (n-8.docx).
  server.script("GET", "/files/list.docx", dev::Reply::text(200, "PK-docx", "application/octet-stream"));
  desktop->answer = false;
  auto docx = noteOf(QStringLiteral("shopping-list.docx"), base + QStringLiteral("/files/list.docx"));
  docx.id = QStringLiteral("n-8");
  student::ExternalNoteCard card(docx, QStringLiteral("p-1"));
  // isVisible below is true only if the parent widget is shown too.
  card.show();
  QTest::mouseClick(card.openButton(), Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return !card.flow()->opening(); }));
  ASSERT_EQ(desktop->opened.size(), 1);
  EXPECT_EQ(QFileInfo(desktop->opened[0]).fileName(), QStringLiteral("n-8.docx"));
  EXPECT_TRUE(card.error()->isVisible());
  EXPECT_EQ(card.error()->text(), QStringLiteral("No application could open shopping-list.docx"));
}

TEST_F(ReadNotesPaneTest, ExternalNoteIconFollowsTheFileName) {
  using Icon = ExternalNoteFlow::Icon;
  // The extension decides, whatever its case. PDF, like a name without an extension, falls back to
  // the general file icon.
  const std::vector<std::pair<const char*, Icon>> rows = {
      {"Week 1.DOCX", Icon::Document}, {"old.doc", Icon::Document},
      {"deck.pptx", Icon::Slideshow},  {"deck.ppt", Icon::Slideshow},
      {"marks.xlsx", Icon::Table},     {"marks.xls", Icon::Table},
      {"notes.pdf", Icon::File},       {"", Icon::File}};
  for (const auto& [name, icon] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ExternalNoteFlow::iconFor(noteOf(QString::fromUtf8(name), std::nullopt)), icon);
  }
}

}  // namespace
}  // namespace ovk
