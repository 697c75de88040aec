#include "student/screens/player/components/player_widgets.h"
#include "student/screens/player/lesson_player_screen.h"
#include "student/screens/player/read_notes/read_notes_header.h"
#include "student/screens/player/read_notes/read_notes_pane.h"
#include "support/answers.h"
#include "support/layout_check.h"
#include "support/player_fixture.h"
#include "support/screenshot.h"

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
  auto* screen = openPlayer(readAlongArgs(server, withAudio));
  ASSERT_TRUE(
      test::spinUntil([&] { return screen->readNotesPane() && screen->readNotesPane()->flow()->notes(); }));
  if (withAudio) {
    ASSERT_FALSE(players.empty());
    players.back()->loaded(6000ms);
  }
  auto* header = screen->readNotesPane()->header();
  for (const QSize size : {QSize(900, 700), QSize(1280, 800), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    view->resize(size);
    EXPECT_TRUE(test::spinUntil([&] { return view->size() == size; }));
    test::settlePosted();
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

TEST_F(ReadAlongLayout, CyclingTheSpeedOrPlayingLeavesTheControlsInPlace) {
  auto* screen = openPlayer(readAlongArgs(server, true));
  ASSERT_TRUE(test::spinUntil([&] { return screen->readNotesPane() != nullptr; }));
  ASSERT_FALSE(players.empty());
  auto* player = players.back().data();
  player->loaded(754000ms);
  view->resize(900, 700);
  ASSERT_TRUE(test::spinUntil([&] { return view->size() == QSize(900, 700); }));
  test::settlePosted();
  auto* header = screen->readNotesPane()->header();
  const int time = header->timeLabel()->x();
  const int slider = header->slider()->width();
  QTest::mouseClick(header->playButton(), Qt::LeftButton);
  for (const auto at : {1000ms, 11000ms, 71000ms, 600000ms}) {
    player->advanceTo(at);
    QTest::mouseClick(header->speedButton(), Qt::LeftButton);
    test::settlePosted();
    SCOPED_TRACE(header->speedButton()->text().toStdString() + " " +
                 header->timeLabel()->text().toStdString());
    EXPECT_EQ(header->timeLabel()->x(), time);
    EXPECT_EQ(header->slider()->width(), slider);
    EXPECT_EQ(header->timeLabel()->text(), header->timeLabel()->fullText());
  }
}

}  // namespace
}  // namespace ovk
