/*
 * Tracks which subject is active and remembers it per user through the remembered_choice
 * functions. Both coroutines first wait for the stored user id, since the choice is filed under
 * it, and then touch members only if the provider still exists. Restoring a choice does not write
 * it again; setting one does.
 */
#include "core/providers/subject_provider.h"

#include "core/models/id_tracker.h"
#include "core/models/subject.h"
#include "core/providers/remembered_choice.h"

#include <QPointer>

namespace ovk {

SubjectProvider::SubjectProvider(QObject* parent) : SubjectProvider(SessionAccess::standard(), parent) {}

SubjectProvider::SubjectProvider(SessionAccess session, QObject* parent)
    : Notifier(parent), _session(std::move(session)) {}

SubjectProvider::~SubjectProvider() = default;

QCoro::Task<void> SubjectProvider::startUp(std::vector<std::shared_ptr<Subject>> subjects) {
  QPointer<SubjectProvider> self(this);
  const SessionAccess session = _session;
  const qint64 userId = co_await storedUserId(session);
  if (!self) co_return;
  const std::shared_ptr<IdTracker> record = remembered_choice::read(remembered_choice::kSubject, userId);
  if (!record) {
    _activeSubject = subjects.empty() ? nullptr : subjects.front();
    co_return;
  }
  _activeSubject = nullptr;
  for (const auto& subject : subjects) {
    // A record without an id matches nothing. With subjects 3 and 5 and a remembered 9, the loop
    // also ends without a match and no subject is active, rather than the first.
    if (record->id && subject && subject->id == record->id) {
      _activeSubject = subject;
      break;
    }
  }
  notifyListeners();
}

QCoro::Task<void> SubjectProvider::setActiveSubject(std::shared_ptr<Subject> subject) {
  QPointer<SubjectProvider> self(this);
  if (subject) {
    const SessionAccess session = _session;
    const qint64 userId = co_await storedUserId(session);
    if (!self) co_return;
    remembered_choice::write(remembered_choice::kSubject, userId, subject->id);
    _activeSubject = std::move(subject);
  }
  notifyListeners();
}

}  // namespace ovk
