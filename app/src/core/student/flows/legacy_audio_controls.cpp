/*
 * Mirrors an audio player for the legacy widget. Values read at construction are kept current by
 * the player's signals, and the button methods drive the player and set the new state themselves.
 * Every such update ends in changed, after which the widget can read the texts and slider again.
 */
#include "core/student/flows/legacy_audio_controls.h"

#include <cmath>

namespace ovk {

LegacyAudioControls::LegacyAudioControls(AudioPlayer* player, QObject* parent)
    : QObject(parent), _player(player) {
  if (!player) return;
  // Signals tell later changes only, so the present values are read before connecting.
  _state = player->state();
  // The engine reports zero while it does not know the length yet.
  if (player->duration() > Duration::zero()) _duration = player->duration();
  _position = player->position();
  connect(player, &AudioPlayer::durationChanged, this, [this](Duration d) {
    _duration = d;
    Q_EMIT changed();
  });
  connect(player, &AudioPlayer::positionChanged, this, [this](Duration p) {
    _position = p;
    Q_EMIT changed();
  });
  connect(player, &AudioPlayer::completed, this, [this] {
    _state = AudioPlayer::State::Stopped;
    _position = Duration::zero();
    Q_EMIT changed();
  });
  connect(player, &AudioPlayer::stateChanged, this, [this](AudioPlayer::State s) {
    _state = s;
    Q_EMIT changed();
  });
}

double LegacyAudioControls::sliderValue() const {
  if (!_duration || !_position) return 0;
  const auto position = _position->count();
  const auto duration = _duration->count();
  // Passing this test also proves duration is above zero, so the division is sound. 30000 of
  // 120000 gives 0.25.
  if (position <= 0 || position >= duration) return 0;
  return static_cast<double>(position) / static_cast<double>(duration);
}

QString LegacyAudioControls::leftText() const {
  if (_position) return formatTime(*_position);
  return _duration ? formatTime(*_duration) : QString();
}

QString LegacyAudioControls::rightText() const {
  if (!_duration) return QString();
  return formatTime(*_duration);
}

void LegacyAudioControls::play() {
  if (!_player) return;
  _player->play();
  // Set here so that the buttons change without waiting for the player's own signal.
  _state = AudioPlayer::State::Playing;
  Q_EMIT changed();
}

void LegacyAudioControls::pause() {
  if (!_player) return;
  _player->pause();
  _state = AudioPlayer::State::Paused;
  Q_EMIT changed();
}

void LegacyAudioControls::stop() {
  if (!_player) return;
  _player->stop();
  _state = AudioPlayer::State::Stopped;
  _position = Duration::zero();
  Q_EMIT changed();
}

void LegacyAudioControls::seekTo(double value) {
  if (!_player || !_duration) return;
  // The inverse of sliderValue: 0.25 of 120000 seeks to 30000. The stored position waits for
  // positionChanged.
  _player->seek(Duration(std::llround(value * static_cast<double>(_duration->count()))));
}

QString LegacyAudioControls::formatTime(Duration time) {
  // Negative times count as zero. 3725000 ms is 3725 s, shown as 1:02:05.
  const qint64 seconds = std::max<qint64>(0, time.count() / 1000);
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace ovk
