#pragma once

#include "core/platform/scope/notifier.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

struct IdTracker;
struct TopicProgressTracker;

namespace persisted {
struct Topic;
}

// The topic of the active subject that the user works in, and its progress
// computed from the lesson progress kept on this machine.
class TopicProvider final : public Notifier {
  Q_OBJECT

 public:
  explicit TopicProvider(QObject* parent = nullptr);
  explicit TopicProvider(SessionAccess session, QObject* parent = nullptr);
  ~TopicProvider() override;

  std::shared_ptr<persisted::Topic> activeTopic() const { return _activeTopic; }

  // Restores the user's remembered topic among `topics` and gives the
  // remembered record (notifying), or makes the first topic active and gives
  // null (not notifying). An empty list changes nothing.
  QCoro::Task<std::shared_ptr<IdTracker>> startUp(std::vector<std::shared_ptr<persisted::Topic>> topics);
  // The topic becomes active (also none); a topic is remembered. Notifies.
  QCoro::Task<void> setTopic(std::shared_ptr<persisted::Topic> topic);
  // Stores the active topic's progress: the mean of its lessons' progress,
  // untracked lessons counting 0. Notifies.
  QCoro::Task<void> updateProgress();
  // Stores the record under "topic-<userId>-<topicId>" and gives it back as stored.
  static std::shared_ptr<TopicProgressTracker> updateProgressTracker(qint64 userId, qint64 topicId,
                                                                     qint64 total, qint64 opened,
                                                                     double percentage);

 private:
  SessionAccess _session;
  std::shared_ptr<persisted::Topic> _activeTopic;
};

}  // namespace ovk
