/*
 * Checks how a stored file is located and how the audio controls mirror a player. The lookup tests
 * run against the demo server and judge both the result and the requests the server recorded,
 * since a correct answer reached by a needless request is also a failure. The control tests drive
 * a fake player by hand: it is told when a duration is known, where playback stands and when the
 * end is reached, and the controls are read after each step.
 */
#include "core/models/file_model.h"
#include "core/services/file_service.h"
#include "core/shared/helpers/file_helper.h"
#include "core/student/flows/legacy_audio_controls.h"
#include "core/student/flows/legacy_file_lookup.h"
#include "support/fake_audio_player.h"
#include "support/legacy_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using State = AudioPlayer::State;

class LegacyMedia : public test::LegacyTest {
 protected:
  // An empty optional means the await gave no result, which differs from a lookup that finished
  // with an error; the tests check for the first before they look into the second.
  std::optional<ResultError<FileLocation>> lookUp(std::shared_ptr<FileModel> file) {
    FileService service;
    auto found = test::await(lookUpFile(service, std::move(file)));
    if (!found) return std::nullopt;
    return std::move(*found);
  }
  // rfind with start position 0 can only match at the beginning, so this counts paths with that
  // prefix and passes over other requests, such as those of the sign-in.
  std::size_t fileRecordRequests() const {
    std::size_t n = 0;
    for (const auto& r : server.requests())
      if (r.path.rfind("/api/files/show/", 0) == 0) ++n;
    return n;
  }
  std::string lastFileRecordPath() const {
    std::string last;
    for (const auto& r : server.requests())
      if (r.path.rfind("/api/files/show/", 0) == 0) last = r.path;
    return last;
  }
};

std::shared_ptr<FileModel> record(std::optional<qint64> id, std::optional<QString> slug,
                                  std::optional<qint64> size = std::nullopt) {
  auto f = std::make_shared<FileModel>();
  f->id = id;
  f->slug = std::move(slug);
  f->size = size;
  return f;
}

// The file is closed on return, so its size on disk is final before a lookup compares it. The
// ASSERT inside ends only this helper, not the calling test.
void writeLocal(const QString& slug, const QByteArray& bytes) {
  QDir().mkpath(FileHelper::downloadFolder());
  QFile out(FileHelper::localPathNow(slug));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
}

TEST_F(LegacyMedia, PrefersACompleteLocalCopyElseAsksTheServer) {
  signInDemo();
  writeLocal(QStringLiteral("geometry-notes.pdf"), QByteArray(64, 'x'));
  struct Row {
    const char* name;
    std::shared_ptr<FileModel> file;
    bool local;
    std::string asked;  // the record requested, "" for none
  };
  // The local copy has 64 bytes. A record of size 64 therefore accepts it, while one of size 65
  // makes the same file count as partial and the server is asked. Without a slug there is no local
  // name to try, and without an id the request goes out for file 0.
  const Row rows[] = {
      {"complete local copy", record(201, QStringLiteral("geometry-notes.pdf"), 64), true, ""},
      {"partial local copy", record(201, QStringLiteral("geometry-notes.pdf"), 65), false,
       "/api/files/show/201"},
      {"no slug", record(206, std::nullopt), false, "/api/files/show/206"},
      {"no id", record(std::nullopt, QStringLiteral("missing.pdf")), false, "/api/files/show/0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the requests of the row before, so that the count below belongs to this row alone.
    server.clearRequests();
    const auto found = lookUp(row.file);
    ASSERT_TRUE(found);
    EXPECT_EQ(fileRecordRequests(), row.asked.empty() ? 0u : 1u);
    if (!row.asked.empty()) {
      EXPECT_EQ(lastFileRecordPath(), row.asked);
    }
    // Only the row without an id is expected to fail; the others must yield either the local path
    // or a web address.
    if (row.file->id) {
      ASSERT_TRUE(found->succeeded());
      EXPECT_EQ(found->value().local, row.local);
      if (row.local) {
        EXPECT_EQ(found->value().text, FileHelper::localPathNow(row.file->slug));
      } else {
        EXPECT_TRUE(found->value().text.startsWith(QStringLiteral("http://")));
      }
    } else {
      ASSERT_FALSE(found->succeeded());  // the demo server has no file 0
    }
  }
}

TEST_F(LegacyMedia, FailsWithTheModelOfAFailedRequestOrARecordWithoutAddress) {
  signInDemo();
  const auto failed = lookUp(record(9999, std::nullopt));
  ASSERT_TRUE(failed && !failed->succeeded());
  EXPECT_TRUE(failed->error().title && !failed->error().title->isEmpty());

  // A successful reply whose record lacks an address: the request works, yet the lookup must still
  // end in an error, with the general text as its title.
  server.script("GET", "/api/files/show/:id",
                dev::Reply::json(200, R"({"data":{"id":201,"name":"Notes","mime_type":"application/pdf"}})"));
  const auto noPath = lookUp(record(201, std::nullopt));
  ASSERT_TRUE(noPath && !noPath->succeeded());
  EXPECT_EQ(noPath->error().title, somethingWentWrongText());

  // A missing file record gives a failed result too.
  EXPECT_FALSE(lookUp(nullptr)->succeeded());
}

TEST_F(LegacyMedia, AudioControlsFollowThePlayer) {
  test::FakeAudioPlayer player;
  LegacyAudioControls controls(&player);
  struct Shown {
    bool play, pause, stop;
  };
  const auto buttons = [&] {
    return Shown{controls.showsPlay(), controls.showsPause(), controls.showsStop()};
  };
  // Compares the three buttons one by one, so a failure names the button that is wrong.
  const auto expect = [&](Shown want) {
    const Shown got = buttons();
    EXPECT_EQ(got.play, want.play);
    EXPECT_EQ(got.pause, want.pause);
    EXPECT_EQ(got.stop, want.stop);
  };
  // Before any duration the slider reads 0 and the right text is empty.
  EXPECT_EQ(controls.sliderValue(), 0);
  EXPECT_EQ(controls.rightText(), QString());
  expect({true, false, false});
  controls.seekTo(0.5);
  EXPECT_TRUE(player.calls.isEmpty());  // no seek without a duration

  writeLocal(QStringLiteral("tone.wav"), QByteArray("RIFF"));
  player.setFile(FileHelper::localPathNow(QStringLiteral("tone.wav")));
  // The duration comes from this call and not from the four bytes written above. 205500 ms is 3
  // minutes 25.5 seconds, and the half second is cut off, not rounded up.
  player.loaded(205500ms);
  EXPECT_EQ(controls.rightText(), QStringLiteral("0:03:25"));
  controls.play();
  expect({false, true, true});
  // 51375 of 205500 ms is exactly a quarter, and 51.375 seconds is shown as 51.
  player.advanceTo(51375ms);
  EXPECT_DOUBLE_EQ(controls.sliderValue(), 0.25);
  EXPECT_EQ(controls.leftText(), QStringLiteral("0:00:51"));
  controls.pause();
  expect({true, false, true});
  controls.seekTo(0.5);
  // The slider's share is turned into a time: 0.5 of 205500 ms is 102750 ms. Seeking works while
  // paused.
  EXPECT_EQ(player.calls.last(), QStringLiteral("seek 102750"));
  controls.stop();
  expect({true, false, false});
  EXPECT_EQ(controls.leftText(), QStringLiteral("0:00:00"));

  controls.play();
  player.advanceTo(205500ms);
  // With the position equal to the duration the slider reads 0 and not 1, even before the player
  // reports its end.
  EXPECT_EQ(controls.sliderValue(), 0);  // at the very end
  player.reachEnd();
  EXPECT_EQ(controls.state(), State::Stopped);
  EXPECT_EQ(controls.leftText(), QStringLiteral("0:00:00"));
}

TEST_F(LegacyMedia, WritesTimesAsHoursMinutesSeconds) {
  struct Row {
    std::chrono::milliseconds time;
    const char* text;
  };
  // Fractions of a second are dropped, so 3599999 ms stays at 0:59:59, one millisecond short of
  // the hour. Hours are not padded: 36061000 ms is 36000 + 60 + 1 seconds, or 10:01:01.
  const Row rows[] = {
      {0ms, "0:00:00"}, {205500ms, "0:03:25"}, {3599999ms, "0:59:59"}, {36061000ms, "10:01:01"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(LegacyAudioControls::formatTime(row.time), QLatin1String(row.text));
  }
}

TEST_F(LegacyMedia, AudioControlsIgnoreEventsAfterTheyAreGone) {
  test::FakeAudioPlayer player;
  int changes = 0;
  {
    LegacyAudioControls controls(&player);
    // The controls are the sender, so this connection ends with them. The player outlives them,
    // and its later events must not reach the destroyed object.
    QObject::connect(&controls, &LegacyAudioControls::changed, [&] { ++changes; });
  }
  player.loaded(1000ms);
  player.advanceTo(500ms);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace ovk
