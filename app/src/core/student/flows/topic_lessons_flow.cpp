/*
 * Keeps the state of the topic browser and fills it from independent asynchronous loads. A topics
 * load joins two requests, picks a topic and then asks for its lessons, which are cached by topic
 * id. Three counters number the topics loads, the states of the lessons cache and the level
 * changes; a coroutine carries the number it started with and gives up when that is no longer
 * current. State is changed before changed() is emitted, so views can simply read the flow again.
 */
#include "core/student/flows/topic_lessons_flow.h"

#include "core/student/flows/catalogue_loads.h"

#include <QPointer>

#include <algorithm>

namespace ovk::student {

// _activeUnit and _siblingLevels read _args, not the moved-from parameter, which works because
// _args is declared before them. The level list starts with the browser's own level, to have an
// entry until the programme's levels arrive.
TopicLessonsFlow::TopicLessonsFlow(TopicLessonsArgs args, QObject* parent)
    : QObject(parent), _args(std::move(args)), _activeUnit(_args.unit), _siblingLevels{_args.level} {}

void TopicLessonsFlow::start() {
  loadTopics(_activeUnit);
  loadUnitsForLevel();
  loadSiblingLevels(_lookups, _args.profileCard, this, [this](std::vector<ProgramLevel> levels) {
    _siblingLevels = std::move(levels);
    Q_EMIT changed();
  });
}

// An empty list means the answer had no lessons or failed; null means there is no answer yet. The
// pointer leads into the map and is invalid once the cache is emptied.
const std::vector<catalogue::Lesson>* TopicLessonsFlow::lessonsOf(const QString& topicId) const {
  const auto cached = _lessonsByTopic.find(topicId);
  return cached == _lessonsByTopic.end() ? nullptr : &cached->second;
}

// ---- loads ----

void TopicLessonsFlow::loadTopics(const Unit& unit) {
  const quint64 load = ++_topicsLoad;
  _loadingTopics = true;
  // Topics and selection are emptied at once, but an open medium is left alone here; whether it
  // stays is decided when the new selection is known.
  _topics.clear();
  _selectedTopic.reset();
  Q_EMIT changed();
  const QString& profileId = _args.profileCard.profile.id;
  // Both requests are under way before either answer is awaited.
  auto topicsTask = _lookups.getUnitTopicsWithProgress(profileId, unit.id);
  auto fractionsTask = _progress.getTopicFractionsForUnit(profileId, unit.id);
  [](QPointer<TopicLessonsFlow> self, decltype(topicsTask) topicsPending,
     decltype(fractionsTask) fractionsPending, std::optional<QString> initialTopicId,
     quint64 load) -> QCoro::Task<void> {
    auto topicsResult = co_await std::move(topicsPending);
    const auto fractions = co_await std::move(fractionsPending);
    // A slow answer for a unit that is no longer shown is dropped.
    if (!self || self->_topicsLoad != load) co_return;
    // Moved out, not copied: a unit may hold any number of topics.
    std::vector<catalogue::Topic> topics =
        topicsResult.succeeded() ? std::move(topicsResult).value() : std::vector<catalogue::Topic>{};
    // Failed fractions do not fail the load: the topics then stay as the lookups service gave
    // them.
    if (fractions.succeeded())
      for (auto& topic : topics) topic = withFraction(topic, fractions.value());
    std::optional<catalogue::Topic> selected;
    if (initialTopicId && !initialTopicId->isEmpty()) {
      // Searched only among this unit's topics. With topics A and B, the id B selects B, an
      // unknown id selects A, and an empty list selects nothing.
      const auto found = std::find_if(topics.begin(), topics.end(),
                                      [&](const catalogue::Topic& t) { return t.id == *initialTopicId; });
      if (found != topics.end()) selected = *found;
    }
    if (!selected && !topics.empty()) selected = topics.front();
    self->_loadingTopics = false;
    // Safe to move now, because the selected topic is a copy and not a reference into this vector.
    self->_topics = std::move(topics);
    self->_selectedTopic = selected;
    // An open medium stays only under the topic it belongs to.
    if (self->_topicMedia && (!selected || selected->id != self->_topicMediaTopicId))
      self->_topicMedia.reset();
    Q_EMIT self->changed();
    if (selected) self->loadLessons(*selected);
  }(this, std::move(topicsTask), std::move(fractionsTask), _args.initialTopicId, load);
}

void TopicLessonsFlow::loadLessons(const catalogue::Topic& topic) {
  // Covers both finished and running requests, so choosing a topic repeatedly sends one request
  // per state of the cache.
  if (_lessonsByTopic.count(topic.id) > 0 || _lessonsLoading.count(topic.id) > 0) return;
  _lessonsLoading.insert(topic.id);
  Q_EMIT changed();
  auto lessons = _lookups.getTopicLessons(topic.id);
  [](QPointer<TopicLessonsFlow> self, decltype(lessons) pending, QString topicId,
     quint64 cache) -> QCoro::Task<void> {
    auto result = co_await std::move(pending);
    // The cache was emptied (another unit, a reload) since this was asked.
    if (!self || self->_lessonsCache != cache) co_return;
    // Done only after the cache check: a late answer would otherwise remove the mark of a newer
    // request for the same topic.
    self->_lessonsLoading.erase(topicId);
    // A failure is stored as an empty list, so the topic is not asked again until the cache is
    // emptied.
    self->_lessonsByTopic[topicId] =
        result.succeeded() ? std::move(result).value() : std::vector<catalogue::Lesson>{};
    Q_EMIT self->changed();
  }(this, std::move(lessons), topic.id, _lessonsCache);
}

// Needs no counter, since the level in _args stays the same for the life of the flow. A failed
// answer keeps the units already held.
void TopicLessonsFlow::loadUnitsForLevel() {
  auto units = _lookups.getUnitsByLevel(_args.level.id);
  [](QPointer<TopicLessonsFlow> self, decltype(units) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self || !result.succeeded()) co_return;
    self->_units = result.value();
    Q_EMIT self->changed();
  }(this, std::move(units));
}

// The three steps belong together: clearing the marks lets a topic be asked again at once, and the
// new number makes answers to the older requests drop out.
void TopicLessonsFlow::emptyLessonsCache() {
  _lessonsByTopic.clear();
  _lessonsLoading.clear();
  ++_lessonsCache;
}

// ---- actions ----

void TopicLessonsFlow::selectTopic(const catalogue::Topic& topic) {
  _selectedTopic = topic;
  _topicMedia.reset();
  Q_EMIT changed();
  loadLessons(topic);
}

void TopicLessonsFlow::selectUnit(const Unit& unit) {
  if (unit.id == _activeUnit.id) return;
  _activeUnit = unit;
  _topicMedia.reset();
  // Emptied before the topics load, which ends by asking for lessons and must not find entries of
  // the earlier state.
  emptyLessonsCache();
  loadTopics(unit);
}

void TopicLessonsFlow::changeLevel(const ProgramLevel& level) {
  if (level.id == _args.level.id) return;
  // Choosing level B and then C gives changes 1 and 2, so B's answer no longer matches and only C
  // can replace the browser.
  const quint64 change = ++_levelChange;
  auto units = _lookups.getUnitsByLevel(level.id);
  [](QPointer<TopicLessonsFlow> self, decltype(units) pending, ProgramLevel level,
     quint64 change) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self || self->_levelChange != change) co_return;
    if (!result.succeeded() || result.value().empty()) co_return;
    // This flow keeps its own level and units; the receiver of the signal does the replacing.
    // Without an initial topic id the new browser selects its unit's first topic.
    Q_EMIT self->browserRequested(
        TopicLessonsArgs{self->_args.profileCard, level, result.value().front(), std::nullopt});
  }(this, std::move(units), level, change);
}

void TopicLessonsFlow::reloadPage() {
  emptyLessonsCache();
  loadTopics(_activeUnit);
  loadUnitsForLevel();
}

void TopicLessonsFlow::openTopicMedia(const LessonMedia& media) {
  if (!_selectedTopic) return;
  _topicMedia = media;
  // The id is kept separately because a topics load resets _selectedTopic before it has to decide
  // whether the medium stays.
  _topicMediaTopicId = _selectedTopic->id;
  Q_EMIT changed();
}

void TopicLessonsFlow::closeTopicMedia() {
  _topicMedia.reset();
  Q_EMIT changed();
}

// Dereferences the selection unchecked, so callers must make sure a topic is selected, which is
// not so during a topics load. Lessons not fetched yet are passed as an empty list.
LessonPlayerArgs TopicLessonsFlow::playerArgs(const catalogue::Lesson& lesson) const {
  const std::vector<catalogue::Lesson>* fetched = lessonsOf(_selectedTopic->id);
  return LessonPlayerArgs{_args.profileCard,
                          _args.level,
                          _activeUnit,
                          _topics,
                          *_selectedTopic,
                          fetched ? *fetched : std::vector<catalogue::Lesson>{},
                          lesson};
}

}  // namespace ovk::student
