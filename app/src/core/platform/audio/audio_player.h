#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

namespace ovk {

// A native audio player: one source at a time, from a local file or an
// http(s) address. Every signal arrives on the thread that made the player.
// The read-along pane and the legacy audio widget play through it; their tests
// use a fake (app/tests/support/fake_audio_player.h).
class AudioPlayer : public QObject {
  Q_OBJECT
 public:
  enum class State { Stopped, Playing, Paused, Completed, Disposed };
  Q_ENUM(State)

  using Duration = std::chrono::milliseconds;

  using QObject::QObject;

  // Opens a source without starting it; a source that is neither an existing
  // local file nor an http(s) address is refused with `errorOccurred`.
  virtual void setFile(const QString& path) = 0;
  virtual void setUrl(const QUrl& url) = 0;

  virtual void play() = 0;  // also resumes a paused source
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void seek(Duration position) = 0;
  virtual void setRate(double rate) = 0;
  virtual void setVolume(double volume) = 0;  // 0..1
  // Keeps the source loaded after its end; otherwise the engine lets it go
  // and play() opens it again. Either way play() after the end starts over.
  virtual void setKeepSourceAfterEnd(bool keep) = 0;

  virtual State state() const = 0;
  virtual Duration position() const = 0;
  virtual Duration duration() const = 0;  // zero while unknown

  // Stops and releases the engine; the player does nothing afterwards.
  virtual void dispose() = 0;

 Q_SIGNALS:
  void stateChanged(ovk::AudioPlayer::State state);
  void positionChanged(ovk::AudioPlayer::Duration position);
  void durationChanged(ovk::AudioPlayer::Duration duration);
  void completed();
  // The source could not be opened or played; `message` is for the user.
  void errorOccurred(const QString& message);
};

}  // namespace ovk
