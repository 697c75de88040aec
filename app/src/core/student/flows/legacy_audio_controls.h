#pragma once

#include "core/platform/audio/audio_player.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace ovk {

// What the legacy audio widget shows of a player and what its buttons do:
// the state, duration and position as the player reports them (none until
// reported), the buttons of each state, the slider and the two time texts.
// Events stop with this object; the player belongs to its owner.
class LegacyAudioControls final : public QObject {
  Q_OBJECT

 public:
  using Duration = AudioPlayer::Duration;

  explicit LegacyAudioControls(AudioPlayer* player, QObject* parent = nullptr);

  AudioPlayer::State state() const { return _state; }
  std::optional<Duration> duration() const { return _duration; }
  std::optional<Duration> position() const { return _position; }

  bool showsPlay() const { return _state != AudioPlayer::State::Playing; }
  bool showsPause() const { return _state == AudioPlayer::State::Playing; }
  bool showsStop() const {
    return _state == AudioPlayer::State::Playing || _state == AudioPlayer::State::Paused;
  }
  // Position over duration while strictly inside the file, else 0.
  double sliderValue() const;
  QString leftText() const;
  QString rightText() const;

  void play();
  void pause();
  void stop();
  // Seeks to `value` of the duration; nothing while the duration is unknown.
  void seekTo(double value);

  // H:MM:SS, the fraction of the second dropped.
  static QString formatTime(Duration time);

 Q_SIGNALS:
  void changed();

 private:
  QPointer<AudioPlayer> _player;
  AudioPlayer::State _state = AudioPlayer::State::Stopped;
  std::optional<Duration> _duration;
  std::optional<Duration> _position;
};

}  // namespace ovk
