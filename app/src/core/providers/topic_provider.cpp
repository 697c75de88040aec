/*
 * Tracks the active topic, remembers it per user and works out its progress from lesson records in
 * the local store. Choosing a topic and computing progress are separate steps: updateProgress
 * works on whatever topic is active once the user id is known, so a caller sets the topic first.
 * The result is not held in the provider but stored as a record, after which listeners are
 * notified.
 */
#include "core/providers/topic_provider.h"

#include "core/models/id_tracker.h"
#include "core/models/lesson_progress_tracker.h"
#include "core/models/topic.h"
#include "core/models/topic_progress_tracker.h"
#include "core/providers/remembered_choice.h"
#include "core/services/store_boundary.h"
#include "core/vorn/boxes/boxes.h"

#include <QPointer>

#include <tuple>
#include <utility>

namespace ovk {

namespace {

// User 7 and topic 12 give "topic-7-12"; the separators keep user 1 with topic 23 apart from user
// 12 with topic 3.
vorn::Key topicProgressKey(qint64 userId, qint64 topicId) {
  return vorn::Key("topic-" + std::to_string(userId) + "-" + std::to_string(topicId));
}

vorn::Key lessonProgressKey(qint64 userId, qint64 lessonId) {
  return vorn::Key(std::to_string(userId) + "-" + std::to_string(lessonId));
}

}  // namespace

TopicProvider::TopicProvider(QObject* parent) : TopicProvider(SessionAccess::standard(), parent) {}

TopicProvider::TopicProvider(SessionAccess session, QObject* parent)
    : Notifier(parent), _session(std::move(session)) {}

TopicProvider::~TopicProvider() = default;

QCoro::Task<std::shared_ptr<IdTracker>> TopicProvider::startUp(
    std::vector<std::shared_ptr<persisted::Topic>> topics) {
  if (topics.empty()) co_return std::shared_ptr<IdTracker>();
  QPointer<TopicProvider> self(this);
  const SessionAccess session = _session;
  const qint64 userId = co_await storedUserId(session);
  std::shared_ptr<IdTracker> record = remembered_choice::read(remembered_choice::kTopic, userId);
  // The record is returned even when the provider is gone, because the caller's answer does not
  // depend on its members.
  if (!self) co_return record;
  if (!record) {
    // This default is not written to the store, so the user still counts as having no remembered
    // topic at the next start.
    _activeTopic = topics.front();
    co_return std::shared_ptr<IdTracker>();
  }
  _activeTopic = nullptr;
  for (const auto& topic : topics) {
    // The test of record->id matters: two empty optionals compare equal, so a record without an id
    // would otherwise select a topic without one.
    if (record->id && topic && topic->id == record->id) {
      _activeTopic = topic;
      break;
    }
  }
  notifyListeners();
  co_return record;
}

QCoro::Task<void> TopicProvider::setTopic(std::shared_ptr<persisted::Topic> topic) {
  QPointer<TopicProvider> self(this);
  if (topic) {
    const SessionAccess session = _session;
    const qint64 userId = co_await storedUserId(session);
    if (!self) co_return;
    remembered_choice::write(remembered_choice::kTopic, userId, topic->id);
  }
  // Without a topic nothing was awaited, so the provider needs no check on that path. The
  // remembered choice is left as it was, and a later startUp can restore it.
  _activeTopic = std::move(topic);
  notifyListeners();
}

QCoro::Task<void> TopicProvider::updateProgress() {
  QPointer<TopicProvider> self(this);
  const SessionAccess session = _session;
  const qint64 userId = co_await storedUserId(session);
  if (!self) co_return;
  // Read after the wait, so a topic chosen meanwhile is the one counted, and the shared pointer
  // keeps it alive to the end.
  const std::shared_ptr<persisted::Topic> topic = _activeTopic;
  qint64 total = 0;
  qint64 opened = 0;
  double sum = 0.0;
  if (topic && topic->lessons) {
    total = static_cast<qint64>(topic->lessons->size());
    // A failing store counts as no lesson opened.
    std::tie(opened, sum) = service::fromStore(
        [&] {
          std::pair<qint64, double> counted{0, 0.0};
          const auto lessonProgress =
              Boxes::store().box<std::shared_ptr<LessonProgressTracker>>(box_names::kLessonProgressTracker);
          for (const auto& lesson : *topic->lessons) {
            if (!lesson || !lesson->id) continue;
            const auto tracker = lessonProgress.get(lessonProgressKey(userId, *lesson->id));
            if (!tracker) continue;
            // A lesson counts as opened once it has a record, even one whose percentage is missing
            // and adds 0.
            ++counted.first;
            counted.second += tracker->percentage.value_or(0.0);
          }
          return counted;
        },
        std::pair<qint64, double>{0, 0.0});
  }
  // With four lessons, two of them tracked at 100 and 50, this is 150 / 400 * 100 = 37.5. The test
  // for zero avoids a division by zero when there is no topic or no lesson.
  const double percentage = total == 0 ? 0.0 : sum / (static_cast<double>(total) * 100.0) * 100.0;
  // With no topic, or one without an id, the record is stored under topic id 0.
  updateProgressTracker(userId, topic && topic->id ? *topic->id : 0, total, opened, percentage);
  notifyListeners();
}

std::shared_ptr<TopicProgressTracker> TopicProvider::updateProgressTracker(qint64 userId, qint64 topicId,
                                                                           qint64 total, qint64 opened,
                                                                           double percentage) {
  auto record = std::make_shared<TopicProgressTracker>();
  record->id = topicId;
  record->type = QStringLiteral("topic");
  record->opened = opened;
  record->total = total;
  record->userId = userId;
  record->percentage = percentage;
  const vorn::Key key = topicProgressKey(userId, topicId);
  return service::fromStore([&] {
    auto box = Boxes::topicProgressTracker();
    // Not awaited: the box answers from memory at once, and a failed write
    // goes to the store's error sink.
    (void)box.put(key, std::move(record));
    return box.get(key);
  });
}

}  // namespace ovk
