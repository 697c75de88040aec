#pragma once

#include "core/models/lookups/lookups.h"
#include "core/services/bookmarks_service.h"
#include "core/services/lookups_service.h"
#include "core/services/progress_service.h"
#include "core/student/flows/media_messages.h"
#include "core/student/flows/route_args.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ovk::student {

// The lesson player without widgets: one unit's topics, the active topic's
// lessons, the lesson played, the moves between lessons and topics, the
// bookmark of each lesson and every progress report handed to the server.
// Answers that arrive for a topic, a reload or a bookmark state that is no
// longer current are dropped; so is a report for a medium that is not the
// active lesson's primary one. Deleting the flow re-sends the active
// lesson's last position; that request outlives it.
class LessonPlayerFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LessonPlayerFlow)

 public:
  // The last progress report of one lesson.
  struct PositionSnapshot {
    double position = 0;
    std::optional<double> duration;
    QString mediaId;
    QString unit;
  };

  explicit LessonPlayerFlow(LessonPlayerArgs args, QObject* parent = nullptr);
  ~LessonPlayerFlow() override;

  // The loads of an opened player: the lesson's bookmark, the unit data and
  // the programme's levels, side by side.
  void start();

  const LessonPlayerArgs& args() const { return _args; }
  const QString& profileId() const { return _args.profileCard.profile.id; }
  const catalogue::Topic& activeTopic() const { return _activeTopic; }
  const std::vector<catalogue::Lesson>& lessons() const { return _lessons; }
  const catalogue::Lesson& activeLesson() const { return _activeLesson; }
  const std::vector<catalogue::Topic>& unitTopics() const { return _unitTopics; }
  const std::vector<Unit>& siblingUnits() const { return _siblingUnits; }
  const std::vector<ProgramLevel>& siblingLevels() const { return _siblingLevels; }
  bool loadingLessons() const { return _loadingLessons; }
  bool bookmarked() const;    // the active lesson's
  bool bookmarkBusy() const;  // the active lesson's
  const std::map<QString, PositionSnapshot>& positions() const { return _positions; }

  std::optional<LessonMedia> primaryMedia() const { return primaryMediaOf(_activeLesson); }
  MediaKind activeKind() const { return kindOf(primaryMedia()); }
  std::optional<catalogue::Lesson> prevLesson() const;
  std::optional<catalogue::Lesson> nextLesson() const;
  std::optional<catalogue::Topic> prevTopic() const;
  std::optional<catalogue::Topic> nextTopic() const;
  // Whether the previous or next action exists: a lesson or a topic that way.
  bool canGoPrev() const { return prevLesson() || prevTopic(); }
  bool canGoNext() const { return nextLesson() || nextTopic(); }

  void switchToLesson(const catalogue::Lesson& lesson);
  void switchToTopic(const catalogue::Topic& topic);
  void goPrev();
  void goNext();
  // Another unit or level replaces the player by the browser (browserRequested).
  void changeUnit(const Unit& unit);
  void changeLevel(const ProgramLevel& level);
  // The browser at the argument's unit with the active topic preselected.
  TopicLessonsArgs backTarget() const;
  // Fetches the active topic's lessons and the unit data again.
  void reloadPage();

  // A report of the medium `mediaId`: stored and sent for the active lesson
  // when that medium is its primary one; the completion mark goes out once
  // per lesson.
  void reportProgress(const QString& mediaId, double position, std::optional<double> duration, bool completed,
                      const QString& unit);
  // Re-sends the lesson's last report without the completion mark.
  void flushPosition(const catalogue::Lesson& lesson);

  void refreshBookmark(const QString& lessonId);
  void toggleBookmark();

  // The medium a lesson plays: its first narration, else its first video,
  // audio or notes, else its first medium.
  static std::optional<LessonMedia> primaryMediaOf(const catalogue::Lesson& lesson);
  // How a primary medium is shown: a narration in the read-along pane,
  // else by what the medium is.
  static MediaKind kindOf(const std::optional<LessonMedia>& primary);
  // "READ_NOTES", "READ_NOTES_AI", "AUDIO", "AUDIO_AI", ...
  static bool isAudioNarrationType(const QString& mediaType);

 Q_SIGNALS:
  void changed();
  // The player is to be replaced by the topic-lessons browser.
  void browserRequested(ovk::student::TopicLessonsArgs args);
  // A bookmark change failed; the text is for a snack bar.
  void bookmarkFailed(QString message);

 private:
  void refreshUnitData();
  void fetchLessons(const catalogue::Topic& topic);
  // Makes the lesson active and asks its bookmark state when it is not known.
  void activate(const catalogue::Lesson& lesson);
  int indexOfActive() const;

  LessonPlayerArgs _args;
  catalogue::Topic _activeTopic;
  std::vector<catalogue::Lesson> _lessons;
  catalogue::Lesson _activeLesson;
  std::vector<catalogue::Topic> _unitTopics;
  std::vector<Unit> _siblingUnits;
  std::vector<ProgramLevel> _siblingLevels;
  std::map<QString, std::vector<catalogue::Lesson>> _lessonsByTopic;
  bool _loadingLessons = false;
  std::map<QString, PositionSnapshot> _positions;
  std::set<QString> _completedReported;
  std::map<QString, bool> _bookmarked;
  std::set<QString> _bookmarkBusy;
  // Bumped per lesson by every toggle, so a state asked before it is dropped.
  std::map<QString, quint64> _bookmarkChanges;

  quint64 _lessonLoads = 0;
  quint64 _unitLoads = 0;
  bool _levelChanging = false;

  LookupsService _lookups;
  BookmarksService _bookmarks;
  ProgressService _progress;
};

// "Covered by your school", "No program set" or the card's programme name.
QString programLabel(const ProfileCard& card);

}  // namespace ovk::student
