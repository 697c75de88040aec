#pragma once

#include "core/platform/audio/audio_player.h"

#include <QFileInfo>
#include <QStringList>

namespace ovk::test {

// An AudioPlayer for logic tests: no engine, the test moves time. It refuses
// sources as the real player does (a missing local file, an address that is
// not http(s)), records every call in `calls` ("setFile <path>", "play",
// "seek 1500", "rate 1.5", "volume 0", ...) and lets the test script what the
// engine would report: `loaded`, `advanceTo`, `reachEnd`, `fail`.
class FakeAudioPlayer final : public AudioPlayer {
 public:
  using AudioPlayer::AudioPlayer;

  void setFile(const QString& path) override {
    calls << QStringLiteral("setFile ") + path;
    if (!accept(QFileInfo(path).isFile(), QStringLiteral("Audio file not found: ") + path)) return;
    source = path;
  }
  void setUrl(const QUrl& url) override {
    calls << QStringLiteral("setUrl ") + url.toString();
    const QString scheme = url.scheme().toLower();
    const bool web =
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    if (!accept(web, QStringLiteral("Unsupported audio address."))) return;
    source = url.toString();
  }

  void play() override {
    calls << QStringLiteral("play");
    if (source.isEmpty() || _state == State::Disposed) return;
    if (_state == State::Completed) setPosition(Duration::zero());
    setState(State::Playing);
  }
  void pause() override {
    calls << QStringLiteral("pause");
    if (_state == State::Playing) setState(State::Paused);
  }
  void stop() override {
    calls << QStringLiteral("stop");
    if (_state == State::Disposed) return;
    setPosition(Duration::zero());
    setState(State::Stopped);
  }
  void seek(Duration to) override {
    calls << QStringLiteral("seek %1").arg(to.count());
    if (!source.isEmpty()) setPosition(to);
  }
  void setRate(double value) override {
    calls << QStringLiteral("rate %1").arg(value);
    rate = value;
  }
  void setVolume(double value) override {
    calls << QStringLiteral("volume %1").arg(value);
    volume = value;
  }
  void setKeepSourceAfterEnd(bool keep) override { keepSourceAfterEnd = keep; }

  State state() const override { return _state; }
  Duration position() const override { return _position; }
  Duration duration() const override { return _duration; }

  void dispose() override {
    calls << QStringLiteral("dispose");
    source.clear();
    setState(State::Disposed);
  }

  // What the engine would report.
  void loaded(Duration length) {
    _duration = length;
    Q_EMIT durationChanged(length);
  }
  void advanceTo(Duration to) { setPosition(to); }
  void reachEnd() {
    setPosition(_duration);
    setState(State::Completed);
    Q_EMIT completed();
  }
  void fail(const QString& message) {
    source.clear();
    setState(State::Stopped);
    Q_EMIT errorOccurred(message);
  }

  QStringList calls;
  QString source;  // the accepted source, empty when none
  double rate = 1;
  double volume = 1;
  bool keepSourceAfterEnd = false;

 private:
  bool accept(bool ok, const QString& error) {
    if (_state == State::Disposed) return false;
    _duration = Duration::zero();
    setPosition(Duration::zero());
    setState(State::Stopped);
    if (!ok) fail(error);
    return ok;
  }
  void setState(State next) {
    if (_state == next) return;
    _state = next;
    Q_EMIT stateChanged(next);
  }
  void setPosition(Duration to) {
    _position = to;
    Q_EMIT positionChanged(to);
  }

  State _state = State::Stopped;
  Duration _position{0};
  Duration _duration{0};
};

}  // namespace ovk::test
