/*
 * Plays the demo video through VideoView without drawing it, and checks opening, dragging to the
 * end, restarting and the refusal of locations. Playback runs on its own time, so the tests wait
 * with spinUntil on position, duration and state instead of reading them once. The load count
 * shows whether a resize or a restart opened the source anew, and a signal spy attached before
 * open catches errors raised inside that call.
 */
#include "ui/platform/media/video_view.h"

#include "model/demo_video.h"
#include "support/answers.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ovk::video_view_test {
namespace {

using View = ::ovk::VideoView;

// The engine's null outputs: the video decodes and its time runs, nothing is drawn.
class VideoViewTest : public test::SessionTest {
 protected:
  void SetUp() override {
    test::SessionTest::SetUp();
    // The output is a static default shared by the whole process, so it is chosen before a test
    // makes its View, and TearDown puts Screen back for whatever runs next.
    View::setDefaultOutput(View::Output::Null);
  }
  void TearDown() override {
    View::setDefaultOutput(View::Output::Screen);
    test::SessionTest::TearDown();
  }
};

TEST_F(VideoViewTest, PlaysTheDemoVideoFromTheServerAndFromAFile) {
  const auto file = dev::demoVideoPath();
  ASSERT_TRUE(file) << "the demo video is made at build time";
  struct Row {
    const char* name;
    QString location;
    bool local;
  };
  const Row rows[] = {
      {"server", QString::fromStdString(server.baseUrl()) + QStringLiteral("/files/perimeter-video.mp4"),
       false},
      {"file", QString::fromStdString(*file), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    View view;
    QSignalSpy errors(&view, &View::errorOccurred);
    ASSERT_TRUE(view.open(row.location, row.local));
    // A position beyond 0.2 proves that time is moving, which open returning true does not show.
    EXPECT_TRUE(test::spinUntil([&] { return view.position() > 0.2; }));
    EXPECT_TRUE(view.isPlaying());
    view.resize(640, 360);  // a resize does not load the source again
    test::settlePosted();
    EXPECT_EQ(view.loads(), 1);
    EXPECT_EQ(errors.count(), 0);
  }
}

// keep-open holds the last frame paused: play there starts the video over.
TEST_F(VideoViewTest, PlayAfterTheEndStartsOver) {
  const auto file = dev::demoVideoPath();
  if (!file) GTEST_SKIP() << "built without ffmpeg: no demo video";
  View view;
  ASSERT_TRUE(view.open(QString::fromStdString(*file), true));
  ASSERT_TRUE(test::spinUntil([&] { return view.duration() > 0 && view.isPlaying(); }));
  // Dragged to just before the end, as a user would.
  auto* seek = view.findChild<QSlider*>(QStringLiteral("video-seek"));
  ASSERT_NE(seek, nullptr);
  // QSlider emits sliderPressed, sliderMoved and sliderReleased for these three steps in turn.
  // Without the down state setSliderPosition emits no sliderMoved, so the order is what makes this
  // a drag.
  seek->setSliderDown(true);
  seek->setSliderPosition(990);
  seek->setSliderDown(false);
  ASSERT_TRUE(test::spinUntil([&] { return view.isAtEnd() && !view.isPlaying(); }));
  const double end = view.position();
  EXPECT_GT(end, view.duration() - 1);

  view.playButton()->click();
  // The engine tells the new position and the end left behind apart.
  ASSERT_TRUE(test::spinUntil([&] { return view.isPlaying() && view.position() < 1 && !view.isAtEnd(); }));
  // A position below 1 also holds for a video stuck at 0, so this second wait shows it moving.
  ASSERT_TRUE(test::spinUntil([&] { return view.position() > 0.2; })) << "the time runs again";
  EXPECT_TRUE(view.isPlaying());
  EXPECT_EQ(view.loads(), 1);
}

TEST_F(VideoViewTest, RefusesOtherProtocolsAndMissingFiles) {
  struct Row {
    QString location;
    bool local;
  };
  const Row rows[] = {{QStringLiteral("rtmp://127.0.0.1/live/lesson"), false},
                      {QStringLiteral("file:///etc/hostname"), false},
                      {QStringLiteral("/nonexistent/lesson.mp4"), true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.location.toStdString());
    View view;
    QSignalSpy errors(&view, &View::errorOccurred);
    // No event loop runs between open and the count, so the error has to be emitted before open
    // returns.
    EXPECT_FALSE(view.open(row.location, row.local));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(view.loads(), 0);
  }
}

}  // namespace
}  // namespace ovk::video_view_test
