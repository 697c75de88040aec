/*
 * Plays one audio source at a time through libmpv and turns mpv's asynchronous events into state,
 * position and duration signals. Setting a source makes the handle if there is none and queues a
 * paused load; the transport calls change the flags at once and send mpv the matching command.
 * Events drained on the player's thread are folded into the same flags, and updateState() derives
 * the public state from them. Errors end in fail(), which drops the source but keeps an existing
 * handle for the next one.
 */
#include "ui/platform/media/mpv_audio_player.h"

#include "ui/platform/media/mpv_engine.h"

#include <QFileInfo>
#include <QMetaObject>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovk {
namespace {

AudioPlayer::Duration fromSeconds(double seconds) {
  // Rounded to the nearest millisecond: 1.2346 s becomes 1235 ms.
  return AudioPlayer::Duration(static_cast<qint64>(std::llround(seconds * 1000)));
}

}  // namespace

MpvAudioPlayer::MpvAudioPlayer(Options options, QObject* parent)
    : AudioPlayer(parent), _options(std::move(options)) {}

MpvAudioPlayer::~MpvAudioPlayer() { releaseHandle(); }

void MpvAudioPlayer::releaseHandle() {
  if (!_mpv) return;
  const MpvClient* api = MpvEngine::client();
  api->setWakeup(_mpv, nullptr, nullptr);  // no drain is queued for a dead player
  api->destroy(_mpv);
  _mpv = nullptr;
}

bool MpvAudioPlayer::ensureHandle() {
  if (_mpv) return true;
  // No video is decoded or shown. keep-open lets the player report the end
  // itself and decide whether to keep the source.
  const QByteArray timeout = QByteArray::number(_options.networkTimeoutSeconds);
  // The settings hold bare pointers into timeout and output, so both arrays must live until
  // createPlayer() returns.
  const QByteArray output = _options.audioOutput.toUtf8();
  std::vector<MpvSetting> settings = {
      {"vid", "no"},
      {"vo", "null"},
      {"force-window", "no"},
      {"audio-display", "no", false},
      {"idle", "yes"},
      {"keep-open", "yes"},
      {"pause", "yes"},
      {"network-timeout", timeout.constData()},
      // Without a sound device the narration still runs (silently) instead of hanging at 0.
      {"audio-fallback-to-null", "yes", false},
  };
  if (!output.isEmpty()) settings.push_back({"ao", output.constData()});
  QString error;
  mpv_handle* mpv = MpvEngine::createPlayer(settings, &error);
  if (!mpv) {
    fail(error);
    return false;
  }
  const MpvClient* api = MpvEngine::client();
  api->observe(mpv, MpvTag::kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
  api->observe(mpv, MpvTag::kDuration, "duration", MPV_FORMAT_DOUBLE);
  api->observe(mpv, MpvTag::kPause, "pause", MPV_FORMAT_FLAG);
  api->observe(mpv, MpvTag::kEndReached, "eof-reached", MPV_FORMAT_FLAG);
  // Set before the two calls below, which do nothing without a handle. They pass on a rate or
  // volume chosen before the first source; a volume of 0.5 becomes 50 for mpv.
  _mpv = mpv;
  setDouble("speed", _rate);
  setDouble("volume", _volume * 100);
  api->setWakeup(mpv, &MpvAudioPlayer::wakeUp, this);
  return true;
}

void MpvAudioPlayer::wakeUp(void* self) {
  // mpv's thread: only queue one drain on the player's own thread.
  auto* player = static_cast<MpvAudioPlayer*>(self);
  // A burst of wake-ups ends in one drain: exchange() returns true when one is already queued.
  if (player->_drainQueued.exchange(true)) return;
  QMetaObject::invokeMethod(
      player, [player] { player->drainEvents(); }, Qt::QueuedConnection);
}

void MpvAudioPlayer::setFile(const QString& path) {
  if (_state == State::Disposed) return;
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) {
    fail(QStringLiteral("The audio file was not found."));
    return;
  }
  // An absolute path: mpv reads a leading "name://" as a protocol.
  open(info.absoluteFilePath());
}

void MpvAudioPlayer::setUrl(const QUrl& url) {
  if (_state == State::Disposed) return;
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    // The address itself stays out of the message: signed addresses carry secrets.
    fail(QStringLiteral("Only http and https audio addresses can be played."));
    return;
  }
  open(url.toString(QUrl::FullyEncoded));
}

void MpvAudioPlayer::open(const QString& target) {
  // On failure ensureHandle() has already reported the error through fail().
  if (!ensureHandle()) return;
  _source = target;
  _released = false;
  _atEnd = false;
  _pendingSeek.reset();
  if (_duration != Duration::zero()) {
    _duration = Duration::zero();
    Q_EMIT durationChanged(_duration);
  }
  setPosition(Duration::zero());
  load(false);
  updateState();
}

// _loadsInFlight rises here and falls when mpv starts the file or refuses the command. With two
// quick loads it goes 2, 1, 0, and handle() ignores the first source's events until the second has
// started.
void MpvAudioPlayer::load(bool start) {
  ++_loadsInFlight;
  _fileLoaded = false;
  _started = start;
  _paused = !start;
  // Sent ahead of loadfile, so the new file opens already paused or running.
  setFlag("pause", !start);
  const QByteArray source = _source.toUtf8();
  command({"loadfile", source.constData(), "replace"}, MpvTag::kLoad);
}

void MpvAudioPlayer::play() {
  if (_state == State::Disposed || _source.isEmpty() || !_mpv) return;
  if (_released) {
    _released = false;
    _atEnd = false;
    // A seek made after the source was released waits in _pendingSeek and is applied once the file
    // is loaded again, so its position must stay.
    if (!_pendingSeek) setPosition(Duration::zero());  // it starts over
    load(true);
  } else {
    // The source was kept at its end, so it is rewound instead of loaded again.
    if (_atEnd) {
      _atEnd = false;
      _pendingSeek.reset();
      command({"seek", "0", "absolute"});
      setPosition(Duration::zero());
    }
    _started = true;
    _paused = false;
    setFlag("pause", false);
  }
  updateState();
}

void MpvAudioPlayer::pause() {
  if (_state != State::Playing) return;
  _paused = true;
  setFlag("pause", true);
  updateState();
}

void MpvAudioPlayer::stop() {
  if (!_mpv || _state == State::Disposed) return;
  _paused = true;
  _started = false;
  setFlag("pause", true);
  // A source still held is rewound and stays open for the next play(). A released one has nothing
  // to seek in and is loaded afresh by play().
  if (!_source.isEmpty() && !_released) seek(Duration::zero());
  setPosition(Duration::zero());
  updateState();
}

void MpvAudioPlayer::seek(Duration to) {
  if (!_mpv || _source.isEmpty()) return;
  to = std::max(to, Duration::zero());
  // mpv cannot seek in a file it has not loaded yet. The latest target is kept and sent on
  // FILE_LOADED, while the position below is reported at once.
  if (!_fileLoaded || _loadsInFlight > 0 || _released) {
    _pendingSeek = to;
  } else {
    // 1500 ms is sent as "1.500"; QByteArray::number() writes a point in every locale.
    const QByteArray seconds = QByteArray::number(static_cast<double>(to.count()) / 1000.0, 'f', 3);
    command({"seek", seconds.constData(), "absolute"});
  }
  setPosition(to);
}

void MpvAudioPlayer::setRate(double rate) {
  if (!std::isfinite(rate) || rate <= 0) return;
  // A rate of 5 becomes 4, while zero, negative and non-finite rates leave the old one in place.
  // The value is kept for a handle made later.
  _rate = std::clamp(rate, 0.25, 4.0);
  if (_mpv) setDouble("speed", _rate);
}

void MpvAudioPlayer::setVolume(double volume) {
  if (!std::isfinite(volume)) return;
  _volume = std::clamp(volume, 0.0, 1.0);
  if (_mpv) setDouble("volume", _volume * 100);
}

void MpvAudioPlayer::dispose() {
  if (_state == State::Disposed) return;
  releaseHandle();
  _source.clear();
  _fileLoaded = false;
  // Set directly because updateState() never yields Disposed and does nothing once it is reached,
  // which makes this state final.
  _state = State::Disposed;
  Q_EMIT stateChanged(_state);
}

void MpvAudioPlayer::drainEvents() {
  // This must come before the loop: if it were reset afterwards, an event arriving after the last
  // empty read would find the flag still set and queue no drain.
  _drainQueued = false;  // a wake-up from now on queues another drain
  const MpvClient* api = MpvEngine::client();
  // _mpv is tested on each pass because a slot run from handle() may call dispose(). A drain still
  // queued after dispose() also ends here.
  while (_mpv) {
    const mpv_event* event = api->waitEvent(_mpv, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    handle(*event);
  }
  updateState();
}

// Works in two stages: the first switch keeps the load counter right for every source, the second
// applies events only when no load is outstanding.
void MpvAudioPlayer::handle(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_START_FILE:
      if (_loadsInFlight > 0) --_loadsInFlight;
      return;
    case MPV_EVENT_COMMAND_REPLY:
      // A load refused before it started never sends START_FILE.
      if (event.reply_userdata == MpvTag::kLoad && event.error < 0) {
        if (_loadsInFlight > 0) --_loadsInFlight;
        // A refused load is reported only if no newer one is still waiting to start.
        if (_loadsInFlight == 0)
          fail(QStringLiteral("The audio could not be played (%1).")
                   .arg(QString::fromUtf8(MpvEngine::client()->errorString(event.error))));
      }
      return;
    default:
      break;
  }
  if (_loadsInFlight > 0) return;  // the events of a source being replaced
  switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
      _fileLoaded = true;
      if (_pendingSeek) {
        const Duration to = *_pendingSeek;
        _pendingSeek.reset();
        // _fileLoaded is already true and no load is in flight, so this call sends the command
        // instead of storing the target again.
        seek(to);
      }
      return;
    case MPV_EVENT_END_FILE: {
      const auto* end = static_cast<const mpv_event_end_file*>(event.data);
      _fileLoaded = false;
      // With keep-open the end normally shows as eof-reached; an END_FILE with reason EOF sets the
      // same flag. Other reasons, such as a stop, are no error.
      if (end->reason == MPV_END_FILE_REASON_ERROR && !_released)
        fail(QStringLiteral("The audio could not be played (%1).")
                 .arg(QString::fromUtf8(MpvEngine::client()->errorString(end->error))));
      else if (end->reason == MPV_END_FILE_REASON_EOF)
        _atEnd = true;
      return;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
      if (_released) return;  // the source was dropped at its end
      const auto* property = static_cast<const mpv_event_property*>(event.data);
      // mpv reports a property without a value with another format and no data, so the format is
      // checked before the data is read.
      if (event.reply_userdata == MpvTag::kTimePos && property->format == MPV_FORMAT_DOUBLE) {
        const double seconds = *static_cast<const double*>(property->data);
        if (std::isfinite(seconds) && seconds >= 0) setPosition(fromSeconds(seconds));
      } else if (event.reply_userdata == MpvTag::kDuration && property->format == MPV_FORMAT_DOUBLE) {
        const double seconds = *static_cast<const double*>(property->data);
        // A missing or endless length is reported as zero, which stands for unknown.
        const Duration length =
            std::isfinite(seconds) && seconds > 0 ? fromSeconds(seconds) : Duration::zero();
        if (length != _duration) {
          _duration = length;
          Q_EMIT durationChanged(_duration);
        }
      } else if (event.reply_userdata == MpvTag::kPause && property->format == MPV_FORMAT_FLAG) {
        _paused = *static_cast<const int*>(property->data) != 0;
      } else if (event.reply_userdata == MpvTag::kEndReached && property->format == MPV_FORMAT_FLAG) {
        _atEnd = *static_cast<const int*>(property->data) != 0;
      }
      return;
    }
    default:
      return;
  }
}

void MpvAudioPlayer::updateState() {
  if (_state == State::Disposed) return;
  // The order of the tests matters. With keep-open mpv pauses itself at the end, so the end is
  // tested before the pause, or a finished source would show as Paused.
  State next = State::Playing;
  if (_source.isEmpty() || !_started)
    next = State::Stopped;
  else if (_released || _atEnd)
    next = State::Completed;
  else if (_paused)
    next = State::Paused;
  if (next == _state) return;
  _state = next;
  Q_EMIT stateChanged(_state);
  if (next != State::Completed) return;
  // The last time-pos may fall short of the end, so the position is moved to the full length.
  if (_duration > Duration::zero()) setPosition(_duration);
  if (!_keepSourceAfterEnd) {
    // Let the engine drop the source; play() opens it again from the start.
    _released = true;
    _fileLoaded = false;
    // _released is already set, so handle() ignores the property changes that follow this stop and
    // the end position stays reported.
    command({"stop"});
  }
  Q_EMIT completed();
}

// Resets everything about the source before errorOccurred goes out last, so a listener finds the
// player Stopped and may set a new source from its slot.
void MpvAudioPlayer::fail(const QString& message) {
  const bool hadSource = !_source.isEmpty();
  _source.clear();
  _fileLoaded = false;
  _started = false;
  _released = false;
  _atEnd = false;
  _pendingSeek.reset();
  if (hadSource && _mpv) command({"stop"});
  setPosition(Duration::zero());
  updateState();
  Q_EMIT errorOccurred(message);
}

void MpvAudioPlayer::setFlag(const char* name, bool on) {
  if (!_mpv) return;
  int flag = on ? 1 : 0;
  // mpv copies the value during the call, so a pointer to a local is enough.
  MpvEngine::client()->setPropertyAsync(_mpv, MpvTag::kNoTag, name, MPV_FORMAT_FLAG, &flag);
}

void MpvAudioPlayer::setDouble(const char* name, double value) {
  if (!_mpv) return;
  MpvEngine::client()->setPropertyAsync(_mpv, MpvTag::kNoTag, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvAudioPlayer::command(std::initializer_list<const char*> args, quint64 tag) {
  if (!_mpv) return;
  std::vector<const char*> list(args);
  // mpv finds the end of the argument list by this null pointer.
  list.push_back(nullptr);
  MpvEngine::client()->command(_mpv, tag, list.data());
}

void MpvAudioPlayer::setPosition(Duration position) {
  // Both the positions set ahead by seeks and mpv's own time-pos pass through here, so a repeated
  // value emits no second signal.
  if (position == _position) return;
  _position = position;
  Q_EMIT positionChanged(_position);
}

}  // namespace ovk
