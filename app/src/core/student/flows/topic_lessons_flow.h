#pragma once

#include "core/models/lookups/lookups.h"
#include "core/services/lookups_service.h"
#include "core/services/progress_service.h"
#include "core/student/flows/route_args.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ovk::student {

// The topic-lessons browser without widgets: one unit's topics with their
// progress fractions, the selected topic, each topic's lessons (asked once
// until another unit or a reload empties the cache), the level's units, the
// programme's levels and a topic medium open in place of the lessons.
// Answers for a unit, a lessons cache or a level that is no longer the
// current one are dropped; a reload keeps an open medium only for the same
// topic.
class TopicLessonsFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TopicLessonsFlow)

 public:
  explicit TopicLessonsFlow(TopicLessonsArgs args, QObject* parent = nullptr);

  // The three loads of an opened browser, at once: the unit's topics, the
  // level's units and the programme's levels.
  void start();

  const TopicLessonsArgs& args() const { return _args; }
  const std::vector<catalogue::Topic>& topics() const { return _topics; }
  bool topicsLoading() const { return _loadingTopics; }
  const std::optional<catalogue::Topic>& selectedTopic() const { return _selectedTopic; }
  // The topic's lessons once fetched, else null.
  const std::vector<catalogue::Lesson>* lessonsOf(const QString& topicId) const;
  bool lessonsLoading(const QString& topicId) const { return _lessonsLoading.count(topicId) > 0; }
  const std::vector<Unit>& units() const { return _units; }
  const Unit& activeUnit() const { return _activeUnit; }
  const std::vector<ProgramLevel>& siblingLevels() const { return _siblingLevels; }
  const std::optional<LessonMedia>& topicMedia() const { return _topicMedia; }
  // Bumped by every topics load and every emptying of the lessons cache: a
  // view made for an earlier one shows what is gone.
  quint64 topicsLoad() const { return _topicsLoad; }
  quint64 lessonsCache() const { return _lessonsCache; }

  void selectTopic(const catalogue::Topic& topic);
  void selectUnit(const Unit& unit);
  // The level's first unit replaces the browser (browserRequested); only
  // the level chosen last counts, and a level without units changes nothing.
  void changeLevel(const ProgramLevel& level);
  // Fetches the active unit's topics and the level's units again.
  void reloadPage();
  // Only under a selected topic.
  void openTopicMedia(const LessonMedia& media);
  void closeTopicMedia();
  // The player at `lesson` of the selected topic, with the whole unit and
  // the topic's fetched lessons. Needs a selected topic.
  LessonPlayerArgs playerArgs(const catalogue::Lesson& lesson) const;

 Q_SIGNALS:
  void changed();
  // The browser is to be replaced by one for another level.
  void browserRequested(ovk::student::TopicLessonsArgs args);

 private:
  void loadTopics(const Unit& unit);
  void loadLessons(const catalogue::Topic& topic);
  void loadUnitsForLevel();
  void emptyLessonsCache();

  TopicLessonsArgs _args;
  std::vector<catalogue::Topic> _topics;
  bool _loadingTopics = false;
  std::optional<catalogue::Topic> _selectedTopic;
  std::map<QString, std::vector<catalogue::Lesson>> _lessonsByTopic;
  std::set<QString> _lessonsLoading;
  std::vector<Unit> _units;
  Unit _activeUnit;
  std::vector<ProgramLevel> _siblingLevels;
  std::optional<LessonMedia> _topicMedia;
  QString _topicMediaTopicId;  // the topic whose medium is open

  // Load counters: an answer applies only to the load it belongs to.
  quint64 _topicsLoad = 0;
  quint64 _lessonsCache = 0;
  quint64 _levelChange = 0;

  LookupsService _lookups;
  ProgressService _progress;
};

}  // namespace ovk::student
