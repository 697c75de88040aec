#pragma once

#include "core/platform/audio/audio_player.h"

#include <QString>

#include <atomic>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace ovk {

// The AudioPlayer on libmpv. Each player has its own mpv handle, made on the
// first source (so a pane that never plays loads no engine), that reads no
// configuration or scripts, has its web-video hook off, decodes no video and
// opens no window. Only http(s) addresses and existing local files reach it.
// mpv's events are read on the player's thread: its wake-up callback only
// queues a drain there.
class MpvAudioPlayer final : public AudioPlayer {
  Q_OBJECT
 public:
  struct Options {
    QString audioOutput;  // mpv's "ao"; empty for its default ("null" in tests)
    int networkTimeoutSeconds = 20;
  };

  explicit MpvAudioPlayer(QObject* parent = nullptr) : MpvAudioPlayer(Options{}, parent) {}
  explicit MpvAudioPlayer(Options options, QObject* parent = nullptr);
  ~MpvAudioPlayer() override;
  Q_DISABLE_COPY_MOVE(MpvAudioPlayer)

  void setFile(const QString& path) override;
  void setUrl(const QUrl& url) override;
  void play() override;
  void pause() override;
  void stop() override;
  void seek(Duration position) override;
  void setRate(double rate) override;
  void setVolume(double volume) override;
  void setKeepSourceAfterEnd(bool keep) override { _keepSourceAfterEnd = keep; }

  State state() const override { return _state; }
  Duration position() const override { return _position; }
  Duration duration() const override { return _duration; }

  void dispose() override;

 private:
  static void wakeUp(void* self);
  bool ensureHandle();
  void releaseHandle();
  void open(const QString& target);
  void load(bool start);
  void drainEvents();
  void handle(const mpv_event& event);
  void fail(const QString& message);
  void setFlag(const char* name, bool on);
  void setDouble(const char* name, double value);
  void command(std::initializer_list<const char*> args, quint64 tag = 0);
  void updateState();
  void setPosition(Duration position);

  Options _options;
  mpv_handle* _mpv = nullptr;
  std::atomic<bool> _drainQueued{false};

  QString _source;           // what mpv is given; empty when none
  bool _fileLoaded = false;  // mpv holds the source
  int _loadsInFlight = 0;    // loads asked for and not yet started
  bool _started = false;     // play() since the last load or stop
  bool _paused = true;       // mpv's "pause"
  bool _atEnd = false;       // mpv's "eof-reached"
  bool _released = false;    // dropped at its end; play() opens it again
  bool _keepSourceAfterEnd = false;
  std::optional<Duration> _pendingSeek;  // asked for while the source loads
  double _rate = 1;
  double _volume = 1;

  State _state = State::Stopped;
  Duration _position{0};
  Duration _duration{0};
};

}  // namespace ovk
