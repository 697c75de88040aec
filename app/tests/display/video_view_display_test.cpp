// The video view drawing through OpenGL on an X display (a private Xvfb when
// none is set); the other video view tests use the engine's null outputs.
#include "demo_model.h"
#include "model/demo_video.h"
#include "support/test_env.h"
#include "ui/platform/media/video_view.h"

#include <QFile>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace ovk::video_view_display_test {
namespace {

using View = ::ovk::VideoView;

// Pixels of the frame that carry colour: the demo video is a bright test
// pattern, a cleared surface is all black.
int colouredPixels(const QImage& frame) {
  int n = 0;
  for (int y = 0; y < frame.height(); y += 4) {
    for (int x = 0; x < frame.width(); x += 4) {
      const QColor c = frame.pixelColor(x, y);
      n += c.saturation() > 80 && c.value() > 80;
    }
  }
  return n;
}

int opaquePixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).alpha() > 128;
  }
  return n;
}

class VideoViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
        << "runs on the X platform (QT_QPA_PLATFORM=xcb, set by its test entry)";
    const auto path = dev::demoVideoPath();
    ASSERT_TRUE(path) << "the demo video is made at build time";
    file = QString::fromStdString(*path);
  }

  // The drawn picture as the view's OpenGL surface holds it now.
  static QImage frame(View& view) {
    auto* surface = view.findChild<QOpenGLWidget*>();
    return surface ? surface->grabFramebuffer() : QImage();
  }

  static bool drawsVideo(View& view) {
    return test::spinUntil([&] { return colouredPixels(frame(view)) > 100; });
  }

  QString file;
};

TEST_F(VideoViewTest, DrawsTheVideoAndKeepsPlayingThroughResizesFullScreenAndANewWindow) {
  QWidget window;
  window.resize(640, 400);
  auto* layout = new QVBoxLayout(&window);
  auto* view = new View;
  layout->addWidget(view);
  window.show();
  ASSERT_TRUE(test::waitExposed(&window));
  ASSERT_EQ(view->output(), View::Output::Screen);
  ASSERT_TRUE(view->open(file, true));
  ASSERT_TRUE(drawsVideo(*view));
  EXPECT_EQ(frame(*view).size(), view->size() * view->devicePixelRatioF());
  // The full-screen button's mark: drawn in both states, and told apart.
  const auto mark = [&] { return view->fullScreenButton()->icon().pixmap(22, 22).toImage(); };
  const QImage enterMark = mark();
  EXPECT_GT(opaquePixels(enterMark), 20);

  QWidget other;
  other.resize(500, 300);
  auto* otherLayout = new QVBoxLayout(&other);
  struct Step {
    const char* name;
    std::function<void()> run;
    bool fullScreen;
  };
  const Step steps[] = {
      {"resize", [&] { window.resize(900, 560); }, false},
      // The view's mode, and the window as its owner puts it.
      {"full screen",
       [&] {
         view->setViewFullScreen(true);
         window.showFullScreen();
       },
       true},
      {"back from full screen",
       [&] {
         view->setViewFullScreen(false);
         window.showNormal();
       },
       false},
      // Its OpenGL context goes with the old window and a new one is made.
      {"new window",
       [&] {
         otherLayout->addWidget(view);
         other.show();
         ASSERT_TRUE(test::waitExposed(&other));
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const double before = view->position();
    step.run();
    EXPECT_TRUE(test::spinUntil([&] { return view->position() > before + 0.3; }));
    EXPECT_TRUE(drawsVideo(*view));
    EXPECT_EQ(view->loads(), 1);
    EXPECT_EQ(mark() == enterMark, !step.fullScreen);
    EXPECT_GT(opaquePixels(mark()), 20);
  }
}

TEST_F(VideoViewTest, ASourceOpenedBeforeTheViewIsShownStartsWhenItIs) {
  View view;
  view.resize(480, 270);
  ASSERT_TRUE(view.open(file, true));
  EXPECT_EQ(view.loads(), 0);  // no surface to draw on yet
  view.show();
  ASSERT_TRUE(test::waitExposed(&view));
  EXPECT_TRUE(drawsVideo(view));
  EXPECT_EQ(view.loads(), 1);
  EXPECT_TRUE(test::spinUntil([&] { return view.isPlaying() && view.position() > 0.2; }));
}

// A sound file still plays where no sound device can be opened (the test
// machine has none); elsewhere it plays through the device.
TEST_F(VideoViewTest, PlaysASoundFileWhateverTheSoundDevice) {
  test::TempFolder folder;
  QFile tone(folder.file(QStringLiteral("tone.wav")));
  ASSERT_TRUE(tone.open(QIODevice::WriteOnly));
  const std::string bytes = dev::makeWavTone(3.0, 8000, 440);
  ASSERT_EQ(tone.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
  tone.close();
  View view;
  view.resize(480, 270);
  QSignalSpy errors(&view, &View::errorOccurred);
  view.show();
  ASSERT_TRUE(test::waitExposed(&view));
  ASSERT_TRUE(view.open(tone.fileName(), true));
  EXPECT_TRUE(test::spinUntil([&] { return view.position() > 0.5; }));
  EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? "" : errors.first().first().toString().toStdString());
}

}  // namespace
}  // namespace ovk::video_view_display_test
