#include "demo_model.h"
#include "dev_server.h"
#include "support/test_env.h"
#include "ui/platform/media/mpv_audio_player.h"
#include "ui/platform/media/mpv_engine.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using test::TempFolder;
using State = AudioPlayer::State;

QString writeFile(const TempFolder& folder, const QString& name, const std::string& bytes) {
  const QString path = folder.file(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}

// What a player reported, in order.
struct Reports {
  explicit Reports(AudioPlayer& player) {
    QObject::connect(&player, &AudioPlayer::stateChanged, &player, [this](State s) { states << s; });
    QObject::connect(&player, &AudioPlayer::positionChanged, &player,
                     [this](AudioPlayer::Duration p) { positions << p; });
    QObject::connect(&player, &AudioPlayer::completed, &player, [this] { ++completions; });
    QObject::connect(&player, &AudioPlayer::errorOccurred, &player,
                     [this](const QString& e) { errors << e; });
  }
  QList<State> states;
  QList<AudioPlayer::Duration> positions;
  int completions = 0;
  QStringList errors;
};

class AudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MpvEngine::ensureInitialized()) GTEST_SKIP() << MpvEngine::errorString().toStdString();
  }
  static MpvAudioPlayer::Options silent() { return {QStringLiteral("null"), 20}; }
  // Plays `wav` on a player of its own until it has played `span`: a player
  // that was going to move by itself has had the time to by then, however
  // busy the machine.
  static bool letAnotherPlay(const QString& wav, MpvAudioPlayer::Duration span) {
    MpvAudioPlayer other(silent());
    other.setFile(wav);
    other.play();
    return spinUntil([&] { return other.position() >= span; });
  }
  TempFolder folder;
};

// A two-second tone: its length is known once loaded, it does not start by
// itself, it plays to the end, reports completion once and, kept, plays again.
TEST_F(AudioPlayerTest, PlaysALocalFileToItsEndAndAgain) {
  const QString wav = writeFile(folder, QStringLiteral("tone.wav"), dev::makeWavTone(2.0, 8000, 440.0));
  MpvAudioPlayer player(silent());
  player.setKeepSourceAfterEnd(true);
  Reports reports(player);
  player.setFile(wav);
  ASSERT_TRUE(spinUntil([&] { return player.duration() > 0ms; }));
  EXPECT_NEAR(static_cast<double>(player.duration().count()), 2000, 50);
  ASSERT_TRUE(letAnotherPlay(wav, 300ms));
  EXPECT_EQ(player.state(), State::Stopped);
  EXPECT_EQ(player.position(), 0ms);

  player.play();
  EXPECT_EQ(player.state(), State::Playing);
  ASSERT_TRUE(spinUntil([&] { return reports.completions == 1; }));
  EXPECT_EQ(player.state(), State::Completed);
  EXPECT_EQ(player.position(), player.duration());
  EXPECT_GE(std::count_if(reports.positions.begin(), reports.positions.end(),
                          [](auto p) { return p > 0ms && p < 2000ms; }),
            2)
      << "the position moves while it plays";
  EXPECT_TRUE(reports.errors.isEmpty());

  player.play();
  EXPECT_EQ(player.state(), State::Playing);
  ASSERT_TRUE(spinUntil([&] { return reports.completions == 2; }));
}

// Seeking while stopped takes effect on play; pausing holds the position;
// a source dropped at its end (the default) plays again from the start.
TEST_F(AudioPlayerTest, SeeksPausesAndReopensADroppedSource) {
  const QString wav = writeFile(folder, QStringLiteral("tone.wav"), dev::makeWavTone(2.0, 8000, 440.0));
  MpvAudioPlayer player(silent());
  Reports reports(player);
  player.setFile(wav);
  player.seek(1500ms);
  EXPECT_EQ(player.position(), 1500ms);
  ASSERT_TRUE(spinUntil([&] { return player.duration() > 0ms; }));
  reports.positions.clear();
  player.play();
  ASSERT_TRUE(spinUntil([&] { return reports.completions == 1; }));
  // Played on from the seek (1.5 s): nothing near the start was reported.
  ASSERT_FALSE(reports.positions.isEmpty());
  EXPECT_GE(*std::min_element(reports.positions.begin(), reports.positions.end()), 1000ms);

  reports.positions.clear();
  player.play();  // dropped at the end: opened again, from the start
  EXPECT_EQ(player.position(), 0ms);
  ASSERT_TRUE(spinUntil([&] { return player.position() > 300ms; }));
  player.pause();
  EXPECT_EQ(player.state(), State::Paused);
  // From the start, not from the seek: on a busy machine the pause may come
  // late, so the first report tells, not where it paused.
  ASSERT_FALSE(reports.positions.isEmpty());
  EXPECT_LT(reports.positions.front(), 1000ms);
  ASSERT_TRUE(letAnotherPlay(wav, 200ms));  // a position still on its way lands
  const auto held = player.position();
  ASSERT_TRUE(letAnotherPlay(wav, 400ms));
  EXPECT_LE(player.position() - held, 50ms);
  player.stop();
  EXPECT_EQ(player.state(), State::Stopped);
  EXPECT_EQ(player.position(), 0ms);
  EXPECT_TRUE(reports.errors.isEmpty());
}

TEST_F(AudioPlayerTest, PlaysAnHttpAddress) {
  dev::DevServer server;
  ASSERT_GT(server.start(0), 0);
  MpvAudioPlayer player(silent());
  player.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/media/lesson-1.wav").arg(server.port())));
  ASSERT_TRUE(spinUntil([&] { return player.duration() > 0ms; }));
  EXPECT_NEAR(static_cast<double>(player.duration().count()), 2000, 50);
}

// On a machine without a sound device (this one's ALSA has no card) the
// player still runs to the end; elsewhere it plays through the real device.
TEST_F(AudioPlayerTest, PlaysToItsEndWithoutASoundDevice) {
  const QString wav = writeFile(folder, QStringLiteral("tone.wav"), dev::makeWavTone(1.0, 8000, 440.0));
  MpvAudioPlayer player({QStringLiteral("alsa"), 20});
  Reports reports(player);
  player.setFile(wav);
  ASSERT_TRUE(spinUntil([&] { return player.duration() > 0ms; }));
  player.play();
  ASSERT_TRUE(spinUntil([&] { return reports.completions == 1; }))
      << "position " << player.position().count() << " ms";
  EXPECT_TRUE(reports.errors.isEmpty());
}

// Only http(s) addresses and existing files are opened; anything else, and a
// file the engine cannot play, ends in an error rather than a silent wait.
TEST_F(AudioPlayerTest, RefusesOtherSourcesWithAnError) {
  const QString broken = writeFile(folder, QStringLiteral("broken.wav"), std::string(4096, '\x7f'));
  const QString secretUrl = QStringLiteral("rtmp://media.example/live?token=secret");
  struct Case {
    const char* label;
    std::function<void(MpvAudioPlayer&)> open;
  } cases[] = {
      {"rtmp address", [&](MpvAudioPlayer& p) { p.setUrl(QUrl(secretUrl)); }},
      {"web-video hook", [](MpvAudioPlayer& p) { p.setUrl(QUrl(QStringLiteral("ytdl://watch?v=x"))); }},
      {"file address", [&](MpvAudioPlayer& p) { p.setUrl(QUrl::fromLocalFile(broken)); }},
      {"missing file", [&](MpvAudioPlayer& p) { p.setFile(folder.file(QStringLiteral("missing.wav"))); }},
      {"empty path", [](MpvAudioPlayer& p) { p.setFile(QString()); }},
      {"unplayable file", [&](MpvAudioPlayer& p) { p.setFile(broken); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MpvAudioPlayer player(silent());
    Reports reports(player);
    c.open(player);
    ASSERT_TRUE(spinUntil([&] { return !reports.errors.isEmpty(); }));
    EXPECT_FALSE(reports.errors.first().contains(QStringLiteral("secret")));
    EXPECT_EQ(player.state(), State::Stopped);
    player.play();
    EXPECT_EQ(player.state(), State::Stopped) << "nothing to play";
  }
}

TEST_F(AudioPlayerTest, DoesNothingOnceDisposed) {
  const QString wav = writeFile(folder, QStringLiteral("tone.wav"), dev::makeWavTone(2.0, 8000, 440.0));
  MpvAudioPlayer player(silent());
  player.setFile(wav);
  player.play();
  player.dispose();
  EXPECT_EQ(player.state(), State::Disposed);
  player.setFile(wav);
  player.play();
  ASSERT_TRUE(letAnotherPlay(wav, 300ms));
  EXPECT_EQ(player.state(), State::Disposed);
}

}  // namespace
}  // namespace ovk
