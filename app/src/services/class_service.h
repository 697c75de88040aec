#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

#include "shared/helpers/result_error.h"

namespace ovk {

struct ClassModel;
class TokenService;

// The older content tree: every class with its subjects, topics and lessons
// in one request; each class received is kept in the box "classes".
class ClassService {
 public:
  ClassService();
  explicit ClassService(std::shared_ptr<TokenService> tokens);

  QCoro::Task<ResultError<std::vector<std::shared_ptr<ClassModel>>>> getClassesWithSubjects() const;

 private:
  std::shared_ptr<TokenService> _tokens;
};

}  // namespace ovk
