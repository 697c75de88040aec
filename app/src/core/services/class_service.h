#pragma once

#include "core/errors/result_error.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace ovk {

struct ClassModel;

// The legacy content tree: every class with its subjects, topics and lessons
// in one request; each class received is kept in the box "classes".
class ClassService final {
 public:
  Q_DISABLE_COPY_MOVE(ClassService)
  explicit ClassService(SessionAccess session = SessionAccess::standard());

  QCoro::Task<ResultError<std::vector<std::shared_ptr<ClassModel>>>> getClassesWithSubjects() const;

 private:
  SessionAccess _session;
};

}  // namespace ovk
