/*
 * Drives the read-along pane: setLesson() decides what to load, and the player's signals update
 * the playing state, position, duration and error that the pane reads. Playback methods just
 * command the player; _playing changes when the player reports its new state. Reports leave by two
 * paths, the timer while the narration plays and the completed signal at its end. Notes are
 * fetched separately and matched to their lesson by _notesFor.
 */
#include "core/student/flows/read_notes_flow.h"

#include "core/services/offline_media/media_resolver.h"
#include "core/student/flows/lesson_player_flow.h"
#include "core/student/flows/media_messages.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace ovk::student {

namespace {

const QString kSeconds = QStringLiteral("seconds");

// Whole milliseconds as seconds.
double secondsOf(AudioPlayer::Duration d) { return double(d.count()) / 1000.0; }

}  // namespace

ReadNotesFlow::ReadNotesFlow(AudioPlayer* player, QString profileId, Report report, QObject* parent)
    : QObject(parent),
      _player(player),
      _profileId(std::move(profileId)),
      _report(std::move(report)),
      _reportTimer(new QTimer(this)) {
  _player->setParent(this);
  // A finished narration stays loaded, so play starts it again.
  _player->setKeepSourceAfterEnd(true);
  connect(_player, &AudioPlayer::stateChanged, this, [this](AudioPlayer::State state) {
    _playing = state == AudioPlayer::State::Playing;
    Q_EMIT changed();
  });
  connect(_player, &AudioPlayer::positionChanged, this, [this](Duration p) {
    _position = p;
    Q_EMIT changed();
  });
  connect(_player, &AudioPlayer::durationChanged, this, [this](Duration d) {
    _duration = d;
    Q_EMIT changed();
  });
  connect(_player, &AudioPlayer::completed, this, &ReadNotesFlow::sendCompletion);
  connect(_player, &AudioPlayer::errorOccurred, this, [this](const QString& message) {
    _audioError = message;
    Q_EMIT changed();
  });
  _reportTimer->setInterval(kReportInterval);
  connect(_reportTimer, &QTimer::timeout, this, &ReadNotesFlow::reportTick);
  // The timer runs for the flow's whole life; reportTick() itself skips the ticks while nothing
  // plays.
  _reportTimer->start();
}

ReadNotesFlow::~ReadNotesFlow() {
  _reportTimer->stop();
  // Disconnected before dispose(), so a signal raised while the player shuts down can't reach a
  // flow that is being destroyed.
  _player->disconnect(this);
  _player->dispose();
}

std::optional<LessonMedia> ReadNotesFlow::narrationOf(const catalogue::Lesson& lesson) {
  const auto it = std::find_if(lesson.media.begin(), lesson.media.end(), [](const LessonMedia& m) {
    return LessonPlayerFlow::isAudioNarrationType(m.mediaType);
  });
  return it == lesson.media.end() ? std::nullopt : std::optional<LessonMedia>(*it);
}

void ReadNotesFlow::setLesson(const catalogue::Lesson& lesson, const std::optional<LessonMedia>& narration) {
  const bool first = !_lessonId.has_value();
  const bool otherLesson = first || *_lessonId != lesson.id;
  _lessonId = lesson.id;
  _narration = narration;
  // The first call loads even without a narration, so that loadAudio() can set its "no audio
  // track" message. Later calls with the same signature leave the playback undisturbed.
  if (first || mediaSignature(narration) != _loadedAudioSig) loadAudio();
  if (otherLesson) {
    _notes.reset();
    _showNotes = false;
    fetchNotes();
  }
  Q_EMIT changed();
}

void ReadNotesFlow::loadAudio() {
  const auto signature = mediaSignature(_narration);
  _player->stop();
  _position = Duration::zero();
  _duration = Duration::zero();
  if (!_narration) {
    _loadedAudioSig.reset();
    _audioError = QStringLiteral("This lesson has no audio track.");
    return;
  }
  // Cleared before the source is set, so an error the player raises during that call is not wiped.
  _audioError.reset();
  const MediaSource source =
      AppEnv::get<MediaResolver>().resolve(_narration->id, _profileId, _narration->signedUrl);
  // Recorded even when no location was found, so repeated setLesson() calls with the same
  // narration don't resolve it again.
  _loadedAudioSig = signature;
  if (source.location.isEmpty()) {
    _audioError = QStringLiteral("Audio unavailable offline.");
    return;
  }
  // A source the player refuses reports its error through errorOccurred.
  if (source.isLocal())
    _player->setFile(source.location);
  else
    _player->setUrl(QUrl(source.location, QUrl::StrictMode));
  // Speed and mute live in the flow and are applied again after each new source, which carries
  // them from lesson to lesson.
  _player->setRate(_speed);
  _player->setVolume(_muted ? 0.0 : 1.0);
}

void ReadNotesFlow::fetchNotes() {
  _notesFor = *_lessonId;
  auto notes = _lookups.getLessonNotes(_notesFor);
  [](QPointer<ReadNotesFlow> self, QString lessonId, decltype(notes) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    // An answer that arrives after the pane moved on to another lesson is dropped.
    if (!self || self->_notesFor != lessonId) co_return;
    // A failure becomes an empty list, which ends the loading state, since an unset value means
    // the notes are still loading.
    self->_notes = result.succeeded() ? result.value() : std::vector<LessonNote>();
    Q_EMIT self->changed();
  }(this, _notesFor, std::move(notes));
}

void ReadNotesFlow::togglePlay() {
  if (audioUnavailable()) return;
  if (_playing)
    _player->pause();
  else
    _player->play();
}

void ReadNotesFlow::seek(Duration position) { _player->seek(position); }

double ReadNotesFlow::nextSpeed(double speed) {
  // Comparing doubles exactly works because the speeds are multiples of 0.25, which binary holds
  // without rounding. 1.0 leads to 1.25, while 2.0 as the last entry and 1.1 as an unknown one
  // both lead to 0.5.
  const auto it = std::find(kSpeeds.begin(), kSpeeds.end(), speed);
  return (it == kSpeeds.end() || it + 1 == kSpeeds.end()) ? kSpeeds.front() : *(it + 1);
}

void ReadNotesFlow::cycleSpeed() {
  _speed = nextSpeed(_speed);
  _player->setRate(_speed);
  Q_EMIT changed();
}

void ReadNotesFlow::toggleMute() {
  _muted = !_muted;
  _player->setVolume(_muted ? 0.0 : 1.0);
  Q_EMIT changed();
}

void ReadNotesFlow::toggleNotes() {
  if (!hasNotes()) return;
  _showNotes = !_showNotes;
  Q_EMIT changed();
}

void ReadNotesFlow::reportTick() {
  if (!_playing || !_narration || !_report) return;
  // A duration below 1 ms means the player has not reported one yet, so it is sent as absent and
  // not as 0.
  const std::optional<double> duration =
      _duration >= Duration(1) ? std::optional<double>(secondsOf(_duration)) : std::nullopt;
  _report(_narration->id, secondsOf(_position), duration, false, kSeconds);
}

void ReadNotesFlow::sendCompletion() {
  if (!_narration || !_report) return;
  const bool known = _duration >= Duration(1);
  // The end is reported from the duration and not from the last position, which may lag behind it:
  // 90500 ms gives 90.5 for both values. With no known duration the position is 0.
  const double end = known ? secondsOf(_duration) : 0.0;
  _report(_narration->id, end, known ? std::optional<double>(end) : std::nullopt, true, kSeconds);
}

QString ReadNotesFlow::fmt(Duration d) {
  // Fractions are cut off and negative values become 0. 125400 ms gives 125 seconds and "2:05";
  // there is no hour part, so 3725 seconds give "62:05".
  const qint64 seconds = std::max<qint64>(0, d.count() / 1000);
  return QString::number(seconds / 60) + u':' +
         QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ReadNotesFlow::speedLabel(double speed) {
  const bool whole = speed == double(qint64(speed));
  return QString::number(speed, 'f', whole ? 1 : 2) + u'x';
}

}  // namespace ovk::student
