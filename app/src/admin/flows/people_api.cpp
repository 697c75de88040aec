/*
 * Puts the student and teacher services behind one set of callables, so that a caller handles both
 * kinds of people alike. apiOver binds each callable to a coroutine template over the person type,
 * and the rowOf overloads flatten a record into the common row. Failures pass through with their
 * error; successes are reduced to what the caller needs, such as a plain true for a creation.
 */
#include "admin/flows/people_api.h"

#include "models/student.h"
#include "models/teacher.h"
#include "models/user.h"
#include "services/service_support.h"
#include "services/student_service.h"
#include "services/teacher_service.h"

namespace ovk::admin {

namespace {

// A student's details hold one entry, the admission number. A record without a user still gives a
// row, with empty names.
PeopleRow rowOf(const Student& s) {
  const User* user = s.user.get();
  return {s.identifier(), user ? user->firstName.value_or(QString()) : QString(),
          user ? user->lastName.value_or(QString()) : QString(),
          QStringList(s.admissionNumber.value_or(QString())), s.status.value_or(false)};
}

// A teacher's details are always two entries, phone then email; a missing one stays as an empty
// string so the positions hold.
PeopleRow rowOf(const Teacher& t) {
  const User* user = t.user.get();
  QStringList details;
  details << (user ? user->phoneNo.value_or(QString()) : QString())
          << (user ? user->email.value_or(QString()) : QString());
  return {t.id.toText(), user ? user->firstName.value_or(QString()) : QString(),
          user ? user->lastName.value_or(QString()) : QString(), details, t.status.value_or(false)};
}

// The coroutines hold their own copy of the service.

template <typename Person>
QCoro::Task<ResultError<PeoplePage>> listVia(SchoolPeopleService<Person> service, int page) {
  // The optional lets the whole result be destroyed early, on the worker, instead of when the
  // coroutine ends.
  std::optional<ResultError<typename SchoolPeopleService<Person>::Page>> result = co_await service.list(page);
  if (!*result) co_return result->failed();
  // Copied out now, since the result no longer exists after the worker step.
  const Paginated paging = result->value().second;
  // A page may hold any number of people: their rows are made, and the
  // records dropped, off the interface thread.
  std::vector<PeopleRow> rows;
  // Capturing by reference works because the coroutine stays suspended, its locals alive in its
  // frame, until this work is done.
  co_await service::onWorkerThread([&] {
    const auto& people = result->value().first;
    rows.reserve(people.size());
    for (const Person& p : people) rows.push_back(rowOf(p));
    result.reset();
  });
  co_return Succeed<PeoplePage>{{std::move(rows), paging}};
}

template <typename Person>
QCoro::Task<ResultError<bool>> createVia(SchoolPeopleService<Person> service, QString body) {
  // The created record is dropped; only success or the error goes on.
  const ResultError<Person> created = co_await service.create(std::move(body));
  if (!created) co_return created.failed();
  co_return Succeed<bool>{true};
}

template <typename Person>
QCoro::Task<ResultError<bool>> statusVia(SchoolPeopleService<Person> service, QString id, bool status) {
  co_return co_await service.updateStatus(std::move(id), status);
}

template <typename Person>
QCoro::Task<ResultError<bool>> removeVia(SchoolPeopleService<Person> service, QString id) {
  co_return co_await service.remove(std::move(id));
}

template <typename Person>
QCoro::Task<std::optional<ResultError<CsvFile>>> readVia(SchoolPeopleService<Person> service) {
  co_return co_await service.readCsvFile();
}

template <typename Person>
PeopleApi apiOver(const SchoolPeopleService<Person>& s) {
  PeopleApi api;
  // The lambda is not itself a coroutine: it passes the service by value into one, whose frame
  // then no longer depends on the lambda's captures.
  api.list = [s](int page) { return listVia<Person>(s, page); };
  api.updateStatus = [s](QString id, bool status) { return statusVia<Person>(s, std::move(id), status); };
  api.remove = [s](QString id) { return removeVia<Person>(s, std::move(id)); };
  api.create = [s](QString body) { return createVia<Person>(s, std::move(body)); };
  api.readCsv = [s] { return readVia<Person>(s); };
  return api;
}

}  // namespace

PeopleApi PeopleApi::students(SessionAccess session) {
  // The StudentService is a temporary that ends with this statement; apiOver has by then copied
  // its service into each callable.
  return apiOver(StudentService(std::move(session)).service());
}

PeopleApi PeopleApi::teachers(SessionAccess session) {
  return apiOver(TeacherService(std::move(session)).service());
}

}  // namespace ovk::admin
