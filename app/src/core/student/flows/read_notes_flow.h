#pragma once

#include "core/models/lookups/lookups.h"
#include "core/platform/audio/audio_player.h"
#include "core/services/lookups_service.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace ovk::student {

// The read-along pane without widgets: the lesson's narration in a native
// audio player (a downloaded copy when there is one), its position handed
// on every 5 seconds while it plays and once at its end, the speed cycle and
// mute (both kept across lessons) and the lesson's notes, of which only the
// answer for the lesson shown last is taken. One flow serves consecutive
// lessons; it owns and disposes its player.
class ReadNotesFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReadNotesFlow)

 public:
  using Duration = AudioPlayer::Duration;
  // A report of the narration `mediaId`, in seconds.
  using Report = std::function<void(const QString& mediaId, double position, std::optional<double> duration,
                                    bool completed, const QString& unit)>;

  static constexpr std::chrono::seconds kReportInterval{5};
  static inline const std::vector<double> kSpeeds{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

  // Takes `player` over (as its child).
  ReadNotesFlow(AudioPlayer* player, QString profileId, Report report, QObject* parent = nullptr);
  ~ReadNotesFlow() override;

  // The pane's inputs: another narration (id or address) loads it, another
  // lesson closes the notes and fetches its notes. The first call loads both.
  void setLesson(const catalogue::Lesson& lesson, const std::optional<LessonMedia>& narration);

  void togglePlay();
  void seek(Duration position);
  void cycleSpeed();
  void toggleMute();
  void toggleNotes();
  // The periodic report: sends the position while the narration plays.
  void reportTick();

  bool playing() const { return _playing; }
  bool muted() const { return _muted; }
  double speed() const { return _speed; }
  Duration position() const { return _position; }
  Duration duration() const { return _duration; }
  const std::optional<QString>& audioError() const { return _audioError; }
  // No narration, or it cannot play: the header's controls are off.
  bool audioUnavailable() const { return !_narration || _audioError.has_value(); }
  const std::optional<LessonMedia>& narration() const { return _narration; }
  // Nothing while the notes load.
  const std::optional<std::vector<LessonNote>>& notes() const { return _notes; }
  bool hasNotes() const { return _notes && !_notes->empty(); }
  bool showNotes() const { return _showNotes; }
  AudioPlayer& player() const { return *_player; }

  // The narration to play: the lesson's first medium that LessonPlayerFlow
  // counts as narration (a type beginning "READ_NOTES" or "AUDIO", the AI kinds
  // included).
  static std::optional<LessonMedia> narrationOf(const catalogue::Lesson& lesson);
  // The rate after `speed` in the cycle; one outside it starts the cycle again.
  static double nextSpeed(double speed);
  // "m:ss": whole minutes, then the seconds within the minute.
  static QString fmt(Duration d);
  // "1.0x", "1.50x": one decimal for a whole rate, two otherwise.
  static QString speedLabel(double speed);

 Q_SIGNALS:
  void changed();

 private:
  void loadAudio();
  void fetchNotes();
  void sendCompletion();

  AudioPlayer* _player;
  QString _profileId;
  Report _report;
  QTimer* _reportTimer;
  LookupsService _lookups;

  std::optional<QString> _lessonId;
  std::optional<LessonMedia> _narration;
  bool _playing = false;
  bool _muted = false;
  double _speed = 1.0;
  Duration _position{0};
  Duration _duration{0};
  std::optional<QString> _loadedAudioSig;
  std::optional<QString> _audioError;
  std::optional<std::vector<LessonNote>> _notes;
  QString _notesFor;
  bool _showNotes = false;
};

}  // namespace ovk::student
