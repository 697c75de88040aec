/*
 * Turns a bookmark, a history entry or the last activity into the argument the lesson player opens
 * with. All three are first reduced to a breadcrumb, then start looks up the unit's topics and the
 * topic's lessons, one after the other, and playerArgsFor joins the answers with the breadcrumb.
 * open and resume share this path and differ in the topics request and in what happens when the
 * lesson is not found.
 */
#include "core/student/flows/lesson_opening.h"

#include <QPointer>

#include <algorithm>

namespace ovk::student {

namespace {

template <typename Entry>
LessonBreadcrumb crumbOf(const Entry& e) {
  // The values fill LessonBreadcrumb by position, so their order must follow its field
  // declarations.
  return {e.lessonId, e.lessonName, e.topicId, e.topicCode, e.topicName,
          e.unitId,   e.unitName,   e.levelId, e.levelCode, e.levelName};
}

template <typename T>
std::vector<T> listOrEmpty(const ResultError<std::vector<T>>& result) {
  // A failed lookup becomes an empty list, which the later steps treat like an answer without the
  // topic or lesson.
  return result.succeeded() ? result.value() : std::vector<T>{};
}

}  // namespace

LessonBreadcrumb LessonBreadcrumb::of(const BookmarkEntry& entry) { return crumbOf(entry); }
LessonBreadcrumb LessonBreadcrumb::of(const HistoryEntry& entry) { return crumbOf(entry); }
LessonBreadcrumb LessonBreadcrumb::of(const LastActivity& a) {
  return {a.lessonId, a.lessonName, a.topicId, QString(),   a.topicName,
          a.unitId,   a.unitName,   a.levelId, a.levelCode, a.levelName};
}

LessonPlayerArgs playerArgsFor(const ProfileCard& card, const LessonBreadcrumb& crumb,
                               std::vector<catalogue::Topic> topics, std::vector<catalogue::Lesson> lessons) {
  LessonPlayerArgs args;
  args.profileCard = card;
  args.level.id = crumb.levelId;
  args.level.code = crumb.levelCode;
  args.level.name = crumb.levelName;
  args.unit.id = crumb.unitId;
  args.unit.name = crumb.unitName;
  args.unit.mediaSummary = MediaSummary::empty();

  // The lookup's own record is preferred, as it can hold more than the id, code and name a
  // breadcrumb has.
  const auto topic = std::find_if(topics.begin(), topics.end(),
                                  [&](const catalogue::Topic& t) { return t.id == crumb.topicId; });
  if (topic != topics.end()) {
    args.topic = *topic;
  } else {
    args.topic.id = crumb.topicId;
    args.topic.code = crumb.topicCode;
    args.topic.name = crumb.topicName;
    args.topic.lessonsCount = static_cast<qint64>(lessons.size());
    args.topic.mediaSummary = MediaSummary::empty();
  }
  const auto lesson = std::find_if(lessons.begin(), lessons.end(),
                                   [&](const catalogue::Lesson& l) { return l.id == crumb.lessonId; });
  if (lesson != lessons.end()) {
    args.lesson = *lesson;
  } else {
    args.lesson.id = crumb.lessonId;
    args.lesson.name = crumb.lessonName;
  }
  // Must come after args.topic and args.lesson are settled, since these stand in for an empty
  // list. A list with entries is passed on unchanged.
  args.unitTopics = topics.empty() ? std::vector<catalogue::Topic>{args.topic} : std::move(topics);
  args.lessons = lessons.empty() ? std::vector<catalogue::Lesson>{args.lesson} : std::move(lessons);
  return args;
}

LessonOpening::LessonOpening(QObject* parent) : QObject(parent) {}

void LessonOpening::open(const ProfileCard& card, const LessonBreadcrumb& crumb) {
  if (_busy) return;
  start(card, crumb, _lookups->getTopics(crumb.unitId), WhenGone::makeFromEntry);
}

void LessonOpening::resume(const ProfileCard& card, const LastActivity& activity) {
  // Checked before the call below, whose argument already creates the topics request.
  if (_busy) return;
  start(card, LessonBreadcrumb::of(activity),
        _lookups->getUnitTopicsWithProgress(card.profile.id, activity.unitId), WhenGone::openBrowser);
}

void LessonOpening::start(const ProfileCard& card, const LessonBreadcrumb& crumb, TopicsTask topics,
                          WhenGone gone) {
  _busy = true;
  Q_EMIT busyChanged(true);
  // The lambda captures nothing and takes everything as parameters: these live in the coroutine's
  // frame, while captures would die with the temporary lambda at the first wait. Its own share of
  // the lookups service keeps that alive if this object goes.
  [](QPointer<LessonOpening> self, std::shared_ptr<const LookupsService> lookups, ProfileCard card,
     LessonBreadcrumb crumb, TopicsTask pendingTopics, WhenGone gone) -> QCoro::Task<void> {
    auto topics = listOrEmpty(co_await std::move(pendingTopics));
    if (!self) co_return;
    const bool topicFound = std::any_of(topics.begin(), topics.end(),
                                        [&](const catalogue::Topic& t) { return t.id == crumb.topicId; });
    std::vector<catalogue::Lesson> lessons;
    // Without its topic the last lesson is not looked for.
    if (topicFound || gone == WhenGone::makeFromEntry) {
      lessons = listOrEmpty(co_await lookups->getTopicLessons(crumb.topicId));
      if (!self) co_return;
    }
    // Both searches have to finish before the lists are moved into playerArgsFor.
    const bool lessonFound = std::any_of(lessons.begin(), lessons.end(),
                                         [&](const catalogue::Lesson& l) { return l.id == crumb.lessonId; });
    // Released before the result is announced, so a receiver of ready or browserRequested can
    // start another opening.
    self->_busy = false;
    Q_EMIT self->busyChanged(false);
    LessonPlayerArgs args = playerArgsFor(card, crumb, std::move(topics), std::move(lessons));
    if (gone == WhenGone::openBrowser && !(topicFound && lessonFound))
      Q_EMIT self->browserRequested(TopicLessonsArgs{card, args.level, args.unit, std::nullopt});
    else
      Q_EMIT self->ready(args);
  }(this, _lookups, card, crumb, std::move(topics), gone);
}

}  // namespace ovk::student
