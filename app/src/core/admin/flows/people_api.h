#pragma once

#include "core/errors/result_error.h"
#include "core/models/paginated.h"
#include "core/services/school_people_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ovk::admin {

// One row of the students' or teachers' list: what the table shows of a
// Student or Teacher.
struct PeopleRow {
  QString id;  // empty when the record carries none
  QString firstName;
  QString lastName;
  QStringList details;  // students: the admission number; teachers: phone, e-mail
  bool status = false;
};

using PeoplePage = std::pair<std::vector<PeopleRow>, Paginated>;

// The operations of the admin pages on one side (students or teachers),
// each a service call on a copy of that side's service, so a page may go
// away while one runs.
struct PeopleApi {
  std::function<QCoro::Task<ResultError<PeoplePage>>(int page)> list;
  std::function<QCoro::Task<ResultError<bool>>(QString id, bool status)> updateStatus;
  std::function<QCoro::Task<ResultError<bool>>(QString id)> remove;
  // Sends one ready creation body.
  std::function<QCoro::Task<ResultError<bool>>(QString body)> create;
  // Whether the person of a creation body is in the school's list now (by
  // admission number or e-mail address): asked when a create went unanswered.
  std::function<QCoro::Task<ResultError<bool>>(QString body)> exists;
  // The picked CSV file's people; nothing when the dialog is cancelled.
  std::function<QCoro::Task<std::optional<PickedCsv>>()> readCsv;

  static PeopleApi students(SessionAccess session = SessionAccess::standard());
  static PeopleApi teachers(SessionAccess session = SessionAccess::standard());
};

}  // namespace ovk::admin
