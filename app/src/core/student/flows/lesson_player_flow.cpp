/*
 * Holds the state behind an open lesson page: the active topic and lesson, their neighbours,
 * bookmarks and reported positions. It begins with the arguments it was opened with, and start
 * asks the server for fresher data, which replaces parts of that state and emits changed. Moves
 * inside the unit happen in place, while another unit or level leaves through browserRequested.
 * Coroutines that update the state hold a QPointer to the flow, and counters let the loads and
 * bookmark checks recognise answers that come too late.
 */
#include "core/student/flows/lesson_player_flow.h"

#include "core/student/flows/catalogue_loads.h"

#include <QPointer>

#include <algorithm>

namespace ovk::student {

namespace {

template <typename T>
int indexById(const std::vector<T>& items, const QString& id) {
  const auto it = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
  return it == items.end() ? -1 : int(it - items.begin());
}

}  // namespace

// The other members are copied from _args, not from the moved parameter, so _args must be declared
// before them. Storing the opening lessons by topic lets a return to that topic skip the request.
LessonPlayerFlow::LessonPlayerFlow(LessonPlayerArgs args, QObject* parent)
    : QObject(parent),
      _args(std::move(args)),
      _activeTopic(_args.topic),
      _lessons(_args.lessons),
      _activeLesson(_args.lesson),
      _unitTopics(_args.unitTopics),
      _siblingUnits{_args.unit},
      _siblingLevels{_args.level} {
  _lessonsByTopic[_args.topic.id] = _args.lessons;
}

LessonPlayerFlow::~LessonPlayerFlow() {
  // The request copies what it needs, so it goes out after the flow is gone.
  flushPosition(_activeLesson);
}

// The page can show the constructor's values at once; each load then replaces its part
// independently of the others.
void LessonPlayerFlow::start() {
  refreshBookmark(_activeLesson.id);
  refreshUnitData();
  loadSiblingLevels(_lookups, _args.profileCard, this, [this](std::vector<ProgramLevel> levels) {
    _siblingLevels = std::move(levels);
    Q_EMIT changed();
  });
}

bool LessonPlayerFlow::bookmarked() const {
  // A lesson whose state is not known yet counts as not bookmarked.
  const auto it = _bookmarked.find(_activeLesson.id);
  return it != _bookmarked.end() && it->second;
}

bool LessonPlayerFlow::bookmarkBusy() const { return _bookmarkBusy.count(_activeLesson.id) > 0; }

// ---- Loads ----

void LessonPlayerFlow::refreshUnitData() {
  const quint64 load = ++_unitLoads;
  auto units = _lookups.getUnitsByLevel(_args.level.id);
  auto topics = _lookups.getUnitTopicsWithProgress(profileId(), _args.unit.id);
  auto fractions = _progress.getTopicFractionsForUnit(profileId(), _args.unit.id);
  // State travels as parameters because the coroutine outlives this temporary lambda, and captures
  // would not.
  [](QPointer<LessonPlayerFlow> self, quint64 load, decltype(units) unitsTask, decltype(topics) topicsTask,
     decltype(fractions) fractionsTask) -> QCoro::Task<void> {
    // The three requests are already under way; awaiting them in turn waits for all.
    const auto unitList = co_await std::move(unitsTask);
    const auto topicList = co_await std::move(topicsTask);
    const auto fractionMap = co_await std::move(fractionsTask);
    // An answer of a load that a reload overtook is dropped.
    if (!self || self->_unitLoads != load) co_return;
    const std::map<QString, double> shares =
        fractionMap.succeeded() ? fractionMap.value() : std::map<QString, double>();
    // Stays unset when neither topics nor fractions arrived, which leaves the present list alone.
    // With fractions alone, the topics already held are updated with them.
    std::optional<std::vector<catalogue::Topic>> newTopics;
    if (topicList.succeeded())
      newTopics = topicList.value();
    else if (!shares.empty())
      newTopics = self->_unitTopics;
    if (newTopics)
      for (auto& topic : *newTopics) topic = withFraction(topic, shares);
    if (unitList.succeeded()) self->_siblingUnits = unitList.value();
    if (newTopics) {
      self->_unitTopics = std::move(*newTopics);
      // The active topic is a separate copy, so it is read again from the new list; if it is no
      // longer listed, the old copy stays.
      const int active = indexById(self->_unitTopics, self->_activeTopic.id);
      if (active >= 0) self->_activeTopic = self->_unitTopics[active];
    }
    Q_EMIT self->changed();
  }(this, load, std::move(units), std::move(topics), std::move(fractions));
}

void LessonPlayerFlow::fetchLessons(const catalogue::Topic& topic) {
  _loadingLessons = true;
  const quint64 load = ++_lessonLoads;
  Q_EMIT changed();
  auto lessons = _lookups.getTopicLessons(topic.id);
  [](QPointer<LessonPlayerFlow> self, quint64 load, QString topicId,
     decltype(lessons) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    // A topic left before its lessons arrived keeps them out of the player.
    if (!self || self->_lessonLoads != load || self->_activeTopic.id != topicId) co_return;
    self->_loadingLessons = false;
    if (result.succeeded()) {
      // An empty answer is stored too, and the active lesson then stays as it was.
      self->_lessonsByTopic[topicId] = result.value();
      self->_lessons = result.value();
      if (!self->_lessons.empty()) self->activate(self->_lessons.front());
    } else {
      // Nothing is stored on failure, so returning to this topic later asks again. With the list
      // empty the active lesson has no index, and goPrev and goNext move by topic.
      self->_lessons.clear();
    }
    Q_EMIT self->changed();
  }(this, load, topic.id, std::move(lessons));
}

// ---- Neighbours ----

int LessonPlayerFlow::indexOfActive() const { return indexById(_lessons, _activeLesson.id); }

std::optional<catalogue::Lesson> LessonPlayerFlow::prevLesson() const {
  const int i = indexOfActive();
  // Covers both the first lesson (0) and an active lesson missing from the list (-1).
  if (i < 1) return std::nullopt;
  return _lessons[i - 1];
}

std::optional<catalogue::Lesson> LessonPlayerFlow::nextLesson() const {
  const int i = indexOfActive();
  // The size is cast to int so that the comparison stays signed. In a list of three, index 2 gives
  // 3 >= 3 and no next lesson.
  if (i < 0 || i + 1 >= int(_lessons.size())) return std::nullopt;
  return _lessons[i + 1];
}

// The opened list, not the refreshed one, orders the topics.
std::optional<catalogue::Topic> LessonPlayerFlow::prevTopic() const {
  const int i = indexById(_args.unitTopics, _activeTopic.id);
  if (i < 1) return std::nullopt;
  return _args.unitTopics[i - 1];
}

std::optional<catalogue::Topic> LessonPlayerFlow::nextTopic() const {
  const int i = indexById(_args.unitTopics, _activeTopic.id);
  if (i < 0 || i + 1 >= int(_args.unitTopics.size())) return std::nullopt;
  return _args.unitTopics[i + 1];
}

// ---- Moves ----

void LessonPlayerFlow::activate(const catalogue::Lesson& lesson) {
  // Compared before the assignment below overwrites the old id. A lesson with a known bookmark
  // state causes no new request.
  const bool changedLesson = lesson.id != _activeLesson.id;
  _activeLesson = lesson;
  if (changedLesson && _bookmarked.count(lesson.id) == 0) refreshBookmark(lesson.id);
}

void LessonPlayerFlow::switchToLesson(const catalogue::Lesson& lesson) {
  if (lesson.id == _activeLesson.id) return;
  // Has to precede activate, after which _activeLesson is already the new lesson.
  flushPosition(_activeLesson);
  activate(lesson);
  Q_EMIT changed();
}

void LessonPlayerFlow::switchToTopic(const catalogue::Topic& topic) {
  if (topic.id == _activeTopic.id) return;
  // Set before fetching, because fetchLessons drops an answer whose topic is not the active one.
  _activeTopic = topic;
  const auto cached = _lessonsByTopic.find(topic.id);
  if (cached == _lessonsByTopic.end()) {
    fetchLessons(topic);
    return;
  }
  // A fetch still running for the topic left is dropped with its answer.
  ++_lessonLoads;
  _loadingLessons = false;
  _lessons = cached->second;
  if (!_lessons.empty()) activate(_lessons.front());
  Q_EMIT changed();
}

void LessonPlayerFlow::goPrev() {
  if (const auto lesson = prevLesson())
    switchToLesson(*lesson);
  else if (const auto topic = prevTopic())
    switchToTopic(*topic);
}

void LessonPlayerFlow::goNext() {
  // Lessons come first, then topics; after the last lesson of the last topic nothing happens.
  if (const auto lesson = nextLesson())
    switchToLesson(*lesson);
  else if (const auto topic = nextTopic())
    switchToTopic(*topic);
}

void LessonPlayerFlow::changeUnit(const Unit& unit) {
  if (unit.id == _args.unit.id) return;
  // The flow itself stays on its unit; the receiver of the signal does the move.
  Q_EMIT browserRequested(TopicLessonsArgs{_args.profileCard, _args.level, unit, std::nullopt});
}

void LessonPlayerFlow::changeLevel(const ProgramLevel& level) {
  if (level.id == _args.level.id || _levelChanging) return;
  _levelChanging = true;
  auto units = _lookups.getUnitsByLevel(level.id);
  [](QPointer<LessonPlayerFlow> self, ProgramLevel level, decltype(units) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self) co_return;
    // Cleared before the outcome is examined, so a failed lookup does not block the next attempt.
    self->_levelChanging = false;
    // A level without units offers no unit to open, so the page stays where it is.
    if (!result.succeeded() || result.value().empty()) co_return;
    Q_EMIT self->browserRequested(
        TopicLessonsArgs{self->_args.profileCard, level, result.value().front(), std::nullopt});
  }(this, level, std::move(units));
}

TopicLessonsArgs LessonPlayerFlow::backTarget() const {
  // Names the topic reached by now, which may differ from the one the page was opened with.
  return TopicLessonsArgs{_args.profileCard, _args.level, _args.unit, _activeTopic.id};
}

void LessonPlayerFlow::reloadPage() {
  // fetchLessons does not read the stored lists. Erasing matters when the request fails or the
  // topic is left early: a later return then asks the server instead of showing the old list.
  _lessonsByTopic.erase(_activeTopic.id);
  fetchLessons(_activeTopic);
  // Asked for explicitly, since activate skips lessons whose state is already known.
  refreshBookmark(_activeLesson.id);
  refreshUnitData();
}

// ---- Progress ----

namespace {

void sendPosition(const ProgressService& service, const QString& profileId, const QString& lessonId,
                  const LessonPlayerFlow::PositionSnapshot& s, bool markCompleted) {
  // Not awaited and not looked at: a refused report is neither retried nor shown.
  auto task =
      service.savePosition(profileId, lessonId, s.mediaId, s.position, s.unit, s.duration, markCompleted);
  [](decltype(task) pending) -> QCoro::Task<void> { co_await std::move(pending); }(std::move(task));
}

}  // namespace

void LessonPlayerFlow::reportProgress(const QString& mediaId, double position, std::optional<double> duration,
                                      bool completed, const QString& unit) {
  const auto primary = primaryMedia();
  // A report that arrives just after a switch belongs to the lesson left.
  if (!primary || primary->id != mediaId) return;
  const QString lessonId = _activeLesson.id;
  PositionSnapshot snapshot{position, duration, primary->id, unit};
  // The latest report per lesson is kept so that flushPosition can send it again when the lesson
  // is left.
  _positions[lessonId] = snapshot;
  // Worked out before the insert below. Of two completed reports for one lesson, the first is sent
  // with the mark and the second without it, though its position still goes out.
  const bool mark = completed && _completedReported.count(lessonId) == 0;
  if (completed) _completedReported.insert(lessonId);
  sendPosition(_progress, profileId(), lessonId, snapshot, mark);
}

void LessonPlayerFlow::flushPosition(const catalogue::Lesson& lesson) {
  // A lesson that reported nothing has no position to send. The mark is false because
  // reportProgress has already sent any completion.
  const auto it = _positions.find(lesson.id);
  if (it == _positions.end()) return;
  sendPosition(_progress, profileId(), lesson.id, it->second, false);
}

// ---- Bookmarks ----

void LessonPlayerFlow::refreshBookmark(const QString& lessonId) {
  // The count is noted before asking. If it is 0 here and a toggle raises it to 1, the answer no
  // longer matches and is ignored.
  const quint64 change = _bookmarkChanges[lessonId];
  auto answer = _bookmarks.isBookmarked(lessonId, profileId());
  [](QPointer<LessonPlayerFlow> self, QString lessonId, quint64 change,
     decltype(answer) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    // A state asked before the learner toggled the lesson is out of date.
    if (!self || !result.succeeded() || self->_bookmarkChanges[lessonId] != change) co_return;
    self->_bookmarked[lessonId] = result.value();
    Q_EMIT self->changed();
  }(this, lessonId, change, std::move(answer));
}

void LessonPlayerFlow::toggleBookmark() {
  // Copied, so the answer is applied to this lesson even if another one is active by then.
  const QString id = _activeLesson.id;
  if (_bookmarkBusy.count(id) > 0) return;
  const bool was = _bookmarked[id];
  // Shown at once, before the server answers; a failure below restores the value held in was.
  _bookmarked[id] = !was;
  _bookmarkBusy.insert(id);
  // Makes any refreshBookmark answer still under way for this lesson out of date.
  ++_bookmarkChanges[id];
  Q_EMIT changed();
  auto request = was ? _bookmarks.remove(id, profileId()) : _bookmarks.add(id, profileId());
  [](QPointer<LessonPlayerFlow> self, QString id, bool was, decltype(request) pending) -> QCoro::Task<void> {
    const auto result = co_await std::move(pending);
    if (!self) co_return;
    // Released on success and failure alike, or the lesson could not be toggled again.
    self->_bookmarkBusy.erase(id);
    if (!result.succeeded()) {
      self->_bookmarked[id] = was;
      Q_EMIT self->bookmarkFailed(QStringLiteral("Bookmark failed: ") +
                                  result.error().message.value_or(QString()));
    }
    Q_EMIT self->changed();
  }(this, id, was, std::move(request));
}

// ---- Media ----

bool LessonPlayerFlow::isAudioNarrationType(const QString& mediaType) {
  // Matches by prefix, so types with a suffix after these words count as well.
  return mediaType.startsWith(QStringLiteral("READ_NOTES")) || mediaType.startsWith(QStringLiteral("AUDIO"));
}

std::optional<LessonMedia> LessonPlayerFlow::primaryMediaOf(const catalogue::Lesson& lesson) {
  const auto& media = lesson.media;
  if (media.empty()) return std::nullopt;
  const auto first = [&](auto test) -> std::optional<LessonMedia> {
    const auto it = std::find_if(media.begin(), media.end(), test);
    return it == media.end() ? std::nullopt : std::optional<LessonMedia>(*it);
  };
  // The order of the tests decides, not the order of the list: a video listed before a READ_NOTES
  // item still loses to it.
  if (auto m = first([](const LessonMedia& m) { return isAudioNarrationType(m.mediaType); })) return m;
  if (auto m = first([](const LessonMedia& m) { return m.isVideo(); })) return m;
  if (auto m = first([](const LessonMedia& m) { return m.isAudio(); })) return m;
  if (auto m = first([](const LessonMedia& m) { return m.isNotes(); })) return m;
  // Reached when no test matches; kindOf then gives none for this item, although it is still the
  // primary one.
  return media.front();
}

MediaKind LessonPlayerFlow::kindOf(const std::optional<LessonMedia>& primary) {
  if (!primary) return MediaKind::none;
  // Tested first, as in primaryMediaOf, so a type beginning with AUDIO is readNotes even where
  // isAudio would also hold.
  if (isAudioNarrationType(primary->mediaType)) return MediaKind::readNotes;
  if (primary->isVideo()) return MediaKind::video;
  if (primary->isAudio()) return MediaKind::audio;
  if (primary->isNotes()) return MediaKind::notes;
  return MediaKind::none;
}

QString programLabel(const ProfileCard& card) {
  // A named program wins over a school subscription; one with an empty name falls through to the
  // next test.
  if (card.program && !card.program->name.isEmpty()) return card.program->name;
  if (card.subscription && card.subscription->source == QStringLiteral("school"))
    return QStringLiteral("Covered by your school");
  return QStringLiteral("No program set");
}

}  // namespace ovk::student
