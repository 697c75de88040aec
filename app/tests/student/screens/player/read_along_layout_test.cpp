/*
 * Checks that the header of the read-along pane keeps its parts in place and its text readable at
 * several window sizes. Each test opens one lesson, waits for the pane, and then plays the audio
 * backend through the fixture's newest player by reporting a duration, a failure or a position.
 * After a resize the tests wait for the new size and let posted events run before they read any
 * geometry, as the layout would otherwise still be the old one.
 */
#include "support/answers.h"
#include "support/layout_check.h"
#include "support/player_fixture.h"
#include "support/screenshot.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/plain_tool_tip.h"
#include "ui/student/screens/player/components/player_widgets.h"
#include "ui/student/screens/player/lesson_player_screen.h"
#include "ui/student/screens/player/read_notes/read_notes_header.h"
#include "ui/student/screens/player/read_notes/read_notes_pane.h"

#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace ovk {
namespace {

using namespace std::chrono_literals;

class ReadAlongLayout : public test::PlayerTest {
 protected:
  student::LessonPlayerArgs readAlongArgs(dev::DevServer& server, bool withAudio);
  void checkAtEverySize(bool withAudio, const QString& shown);
};

// A read-along lesson with a long name; without an address its narration
// cannot play.
student::LessonPlayerArgs ReadAlongLayout::readAlongArgs(dev::DevServer& server, bool withAudio) {
  auto a = argsAt(QStringLiteral("B"));
  // One lesson replaces whatever argsAt put in the list, and it is set as the open one too, so the
  // two agree.
  auto lesson = test::lessonOf(QStringLiteral("B"), {QStringLiteral("READ_NOTES")});
  lesson.name = QStringLiteral("Adding fractions with unlike denominators");
  if (withAudio)
    lesson.media[0].signedUrl =
        QString::fromStdString(server.baseUrl()) + QStringLiteral("/media/lesson-1.wav");
  a.lessons = {lesson};
  a.lesson = lesson;
  return a;
}

// The header at each window size shows `shown` whole where the time stands.
void ReadAlongLayout::checkAtEverySize(bool withAudio, const QString& shown) {
  // A failed ASSERT ends only this helper and not the test that called it, so nothing in a test
  // should follow the call that relies on it.
  auto* screen = openPlayer(readAlongArgs(server, withAudio));
  ASSERT_TRUE(
      test::spinUntil([&] { return screen->readNotesPane() && screen->readNotesPane()->flow()->notes(); }));
  if (withAudio) {
    ASSERT_FALSE(players.empty());
    // The total time comes from the player: 6,000 ms gives the 0:06 that the caller expects.
    players.back()->loaded(6000ms);
  }
  auto* header = screen->readNotesPane()->header();
  for (const QSize size : {QSize(900, 700), QSize(1280, 800), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    view->resize(size);
    // A window whose content needs more room would not keep the size asked for, so this also
    // checks that the header fits.
    EXPECT_TRUE(test::spinUntil([&] { return view->size() == size; }));
    test::settlePosted();
    // text() is what is drawn, after any cut, while fullText() is the whole string. Comparing
    // text() shows that nothing was cut.
    EXPECT_EQ(header->timeLabel()->text(), shown);
    test::shootChecked(view.get(), QStringLiteral("read-along-%1-%2")
                                       .arg(withAudio ? QStringLiteral("time") : QStringLiteral("error"))
                                       .arg(size.width()));
  }
}

TEST_F(ReadAlongLayout, HeaderShowsTheTimeWholeAtEverySize) {
  checkAtEverySize(true, QStringLiteral("0:00 / 0:06"));
}

TEST_F(ReadAlongLayout, HeaderShowsTheNarrationErrorWholeAtEverySize) {
  checkAtEverySize(false, QStringLiteral("Audio unavailable offline."));
}

// A narration that fails with a long reason: the reason takes the room the
// header's other parts leave, cut with an ellipsis where that is too little
// and whole in its plain tooltip, and lies over none of them.
TEST_F(ReadAlongLayout, ALongNarrationErrorTakesOnlyTheRoomLeft) {
  const QString reason = QStringLiteral("The audio could not be played (loading failed).");
  auto* screen = openPlayer(readAlongArgs(server, true));
  ASSERT_TRUE(
      test::spinUntil([&] { return screen->readNotesPane() && screen->readNotesPane()->flow()->notes(); }));
  ASSERT_FALSE(players.empty());
  players.back()->fail(reason);
  auto* header = screen->readNotesPane()->header();
  // A window size, and whether the reason fits there uncut: at 900 it is shortened, at 1280 and
  // 1920 it is whole.
  struct Row {
    QSize size;
    bool whole;
  };
  const Row rows[] = {{QSize(900, 700), false}, {QSize(1280, 800), true}, {QSize(1920, 1080), true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size.width());
    view->resize(row.size);
    EXPECT_TRUE(test::spinUntil([&] { return view->size() == row.size; }));
    test::settlePosted();
    // The header never asks for more than the window has.
    EXPECT_EQ(view->size(), row.size);
    ElidedLabel* time = header->timeLabel();
    ASSERT_EQ(time->fullText(), reason);
    if (row.whole) {
      EXPECT_EQ(time->text(), reason);
    } else {
      EXPECT_TRUE(time->text().endsWith(QChar(0x2026))) << time->text().toStdString();
      // Even when cut, the label keeps more room than its first two words need, so it cannot
      // shrink to a bare ellipsis.
      EXPECT_GT(time->width(), time->fontMetrics().horizontalAdvance(QStringLiteral("The audio")));
      EXPECT_EQ(time->toolTip(), plainToolTip(reason));
    }
    // Inside the header, beside the divider, "Show Notes" and the icons, not over them.
    EXPECT_LE(time->geometry().right(), header->notesToggle()->geometry().left());
    EXPECT_LE(header->bookmark()->geometry().right(), header->contentsRect().right());
    // Looks over the whole window, so a long reason that pushes other parts into each other is
    // found as well.
    const auto problems = test::checkLayout(view->window());
    EXPECT_TRUE(problems.isEmpty()) << test::describe(problems).toStdString();
    test::shootChecked(view.get(), QStringLiteral("read-along-long-error-%1").arg(row.size.width()));
  }
}

TEST_F(ReadAlongLayout, CyclingTheSpeedOrPlayingLeavesTheControlsInPlace) {
  auto* screen = openPlayer(readAlongArgs(server, true));
  ASSERT_TRUE(test::spinUntil([&] { return screen->readNotesPane() != nullptr; }));
  ASSERT_FALSE(players.empty());
  auto* player = players.back().data();
  // 754,000 ms is 12:34, a total with two-digit minutes, which leaves the time label a long text
  // to hold.
  player->loaded(754000ms);
  view->resize(900, 700);
  ASSERT_TRUE(test::spinUntil([&] { return view->size() == QSize(900, 700); }));
  test::settlePosted();
  auto* header = screen->readNotesPane()->header();
  // Both measures are taken before playback starts, at position zero and the first speed, and each
  // later state is compared with them.
  const int time = header->timeLabel()->x();
  const int slider = header->slider()->width();
  QTest::mouseClick(header->playButton(), Qt::LeftButton);
  // The positions read 0:01, 0:11, 1:11 and 10:00, so the digits and the length of the text
  // change. Each pass also moves the speed on by one step, which changes the button's text.
  for (const auto at : {1000ms, 11000ms, 71000ms, 600000ms}) {
    player->advanceTo(at);
    QTest::mouseClick(header->speedButton(), Qt::LeftButton);
    test::settlePosted();
    SCOPED_TRACE(header->speedButton()->text().toStdString() + " " +
                 header->timeLabel()->text().toStdString());
    EXPECT_EQ(header->timeLabel()->x(), time);
    EXPECT_EQ(header->slider()->width(), slider);
    // The label must not keep its place by cutting the time short.
    EXPECT_EQ(header->timeLabel()->text(), header->timeLabel()->fullText());
  }
}

}  // namespace
}  // namespace ovk
