#pragma once

#include "core/errors/result_error.h"
#include "core/models/paginated.h"
#include "core/models/school.h"
#include "core/models/transaction.h"
#include "core/services/session_access.h"

#include <QCoro/QCoroTask>

#include <utility>
#include <vector>

namespace ovk {

// The administrator's school and its billing transactions, for the school
// of the signed-in user stored on the device.
class SchoolService final {
 public:
  using TransactionPage = std::pair<std::vector<Transaction>, Paginated>;

  explicit SchoolService(SessionAccess session = SessionAccess::standard());

  QCoro::Task<ResultError<School>> getSchool() const;
  QCoro::Task<ResultError<TransactionPage>> transactions(int page) const;

  // The school of a reply: "group", else "school", else "data".
  static ResultError<School> schoolFromReply(const json::Json& body);

 private:
  SessionAccess _session;
};

}  // namespace ovk
