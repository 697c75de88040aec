#pragma once

#include "core/models/bookmark_entry.h"
#include "core/models/history_entry.h"
#include "core/models/last_activity.h"
#include "core/services/lookups_service.h"
#include "core/student/flows/route_args.h"

#include <QObject>

#include <memory>

namespace ovk::student {

// Where a bookmarked, visited or last lesson sits in the curriculum, as its
// entry names it.
struct LessonBreadcrumb {
  QString lessonId, lessonName;
  QString topicId, topicCode, topicName;
  QString unitId, unitName;
  QString levelId, levelCode, levelName;

  static LessonBreadcrumb of(const BookmarkEntry& entry);
  static LessonBreadcrumb of(const HistoryEntry& entry);
  static LessonBreadcrumb of(const LastActivity& activity);  // no topic code
};

// The player's argument for a breadcrumb and what the lookups gave (empty
// lists for failed ones): the topic and lesson of those lists with the
// breadcrumb's ids, else made from the breadcrumb; a list that is empty
// becomes a list of that one topic or lesson.
LessonPlayerArgs playerArgsFor(const ProfileCard& card, const LessonBreadcrumb& crumb,
                               std::vector<catalogue::Topic> topics, std::vector<catalogue::Lesson> lessons);

// Opens one lesson of a page at a time: the unit's topics, then the topic's
// lessons, then `ready` with the player's argument. A second open or resume
// while one runs is ignored. Nothing arrives once this object is gone.
class LessonOpening final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LessonOpening)

 public:
  explicit LessonOpening(QObject* parent = nullptr);

  bool busy() const { return _busy; }
  // An entry's lesson: the player always opens, on what `playerArgsFor`
  // makes of the answers.
  void open(const ProfileCard& card, const LessonBreadcrumb& crumb);
  // The last activity's lesson: the unit's topics with the profile's
  // progress, the topic's lessons only when its topic is among them, and the
  // player only when its lesson is among those; else `browserRequested` at
  // its unit.
  void resume(const ProfileCard& card, const LastActivity& activity);

 Q_SIGNALS:
  void busyChanged(bool busy);
  void ready(const ovk::student::LessonPlayerArgs& args);
  void browserRequested(const ovk::student::TopicLessonsArgs& args);

 private:
  using TopicsTask = QCoro::Task<ResultError<std::vector<catalogue::Topic>>>;
  // What a lesson no longer found in its unit opens: the player on what the
  // entry names, or the browser at the unit.
  enum class WhenGone { makeFromEntry, openBrowser };
  void start(const ProfileCard& card, const LessonBreadcrumb& crumb, TopicsTask topics, WhenGone gone);

  std::shared_ptr<const LookupsService> _lookups = std::make_shared<const LookupsService>();
  bool _busy = false;
};

}  // namespace ovk::student
