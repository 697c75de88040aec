#pragma once

#include "core/errors/error_model.h"
#include "core/models/school.h"
#include "core/platform/scope/notifier.h"
#include "core/services/school_service.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ovk {

// The change-notifying holder of the administrator's school for the admin app.
class SchoolProvider : public Notifier {
  Q_OBJECT
 public:
  explicit SchoolProvider(SchoolService service = SchoolService(), QObject* parent = nullptr);

  const std::optional<School>& school() const { return _school; }

  // Loads the school: on success stores it, notifies and gives nothing; on
  // failure keeps what it had, notifies nobody and gives the model to show.
  // When loads overlap, the last reply to arrive decides.
  QCoro::Task<std::optional<ErrorModel>> getSchool();

 private:
  SchoolService _schoolService;
  std::optional<School> _school;
};

}  // namespace ovk
