#pragma once

#include "core/platform/scope/notifier.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

struct Subject;

// The subject of the active class that the user works in.
class SubjectProvider final : public Notifier {
  Q_OBJECT

 public:
  explicit SubjectProvider(QObject* parent = nullptr);
  explicit SubjectProvider(SessionAccess session, QObject* parent = nullptr);
  ~SubjectProvider() override;

  std::shared_ptr<Subject> activeSubject() const { return _activeSubject; }

  // Restores the user's remembered subject among `subjects`: none remembered
  // gives the first one without notifying; a remembered one gives it (none
  // when it is gone) and notifies.
  QCoro::Task<void> startUp(std::vector<std::shared_ptr<Subject>> subjects);
  // A subject is remembered and made active; none keeps the active one.
  // Notifies either way.
  QCoro::Task<void> setActiveSubject(std::shared_ptr<Subject> subject);

 private:
  SessionAccess _session;
  std::shared_ptr<Subject> _activeSubject;
};

}  // namespace ovk
