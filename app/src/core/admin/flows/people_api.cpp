/*
 * Builds the people operations for students and for teachers from one set of templates. students()
 * and teachers() pick a service, the body key that identifies a person and the position of that
 * value in a row's details; apiOver() binds them into std::function members. Calling a member
 * starts a coroutine that forwards to the service, except that existsVia() walks the list pages
 * through listVia() and compares details. The rowOf() overloads fix the order of those details, so
 * the positions passed to apiOver() must follow them.
 */
#include "core/admin/flows/people_api.h"

#include "core/json/json.h"
#include "core/models/student.h"
#include "core/models/teacher.h"
#include "core/models/user.h"
#include "core/services/service_support.h"
#include "core/services/student_service.h"
#include "core/services/teacher_service.h"

#include <algorithm>

namespace ovk::admin {

namespace {

PeopleRow rowOf(const Student& s) {
  const User* user = s.user.get();
  // The details hold one entry even without an admission number, and a missing user leaves the
  // names empty.
  return {s.identifier(), user ? user->firstName.value_or(QString()) : QString(),
          user ? user->lastName.value_or(QString()) : QString(),
          QStringList(s.admissionNumber.value_or(QString())), s.status.value_or(false)};
}

PeopleRow rowOf(const Teacher& t) {
  const User* user = t.user.get();
  QStringList details;
  // Phone stays at index 0 and e-mail at 1: teachers() passes 1 to have the e-mail compared.
  details << (user ? user->phoneNo.value_or(QString()) : QString())
          << (user ? user->email.value_or(QString()) : QString());
  return {t.id.toText(), user ? user->firstName.value_or(QString()) : QString(),
          user ? user->lastName.value_or(QString()) : QString(), details, t.status.value_or(false)};
}

// The coroutines hold their own copy of the service.

// A page may hold any number of people: each becomes its row as the reply
// is read, off the interface thread, and its record goes at once.
template <typename Person>
QCoro::Task<ResultError<PeoplePage>> listVia(SchoolPeopleService<Person> service, int page) {
  const auto row = [](const Person& p) { return rowOf(p); };
  co_return co_await service.template listAs<PeopleRow>(page, row);
}

template <typename Person>
QCoro::Task<ResultError<bool>> createVia(SchoolPeopleService<Person> service, QString body) {
  const ResultError<Person> created = co_await service.create(std::move(body));
  if (!created) co_return created.failed();
  co_return Succeed<bool>{true};
}

// Page 1 first, then from the last page back: a new person is at one end.
template <typename Person>
QCoro::Task<ResultError<bool>> existsVia(SchoolPeopleService<Person> service, QString body, std::string key,
                                         int detail) {
  // With exceptions off, a malformed body parses to a discarded value, which is not an object and
  // so ends in a plain false below, with no request sent.
  const json::Json sent = json::Json::parse(json::toStd(body), nullptr, false);
  const auto it = sent.is_object() ? sent.find(key) : sent.end();
  if (it == sent.end() || !it->is_string()) co_return Succeed<bool>{false};
  const QString wanted = QString::fromStdString(it->get<std::string>());
  const auto holds = [&](const PeoplePage& page) {
    return std::any_of(page.first.begin(), page.first.end(),
                       [&](const PeopleRow& r) { return r.details.value(detail) == wanted; });
  };
  const ResultError<PeoplePage> first = co_await listVia<Person>(service, 1);
  if (!first) co_return first.failed();
  if (holds(first.value())) co_return Succeed<bool>{true};
  // A lastPage of 4 is read in the order 1, 4, 3, 2; a missing one counts as 1 and ends the search
  // after the first page.
  for (auto page = first.value().second.lastPage.value_or(1); page > 1; --page) {
    const ResultError<PeoplePage> one = co_await listVia<Person>(service, static_cast<int>(page));
    // An unread page leaves the person's absence unproven, so the failure is returned rather than
    // false.
    if (!one) co_return one.failed();
    if (holds(one.value())) co_return Succeed<bool>{true};
  }
  co_return Succeed<bool>{false};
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
QCoro::Task<std::optional<PickedCsv>> readVia(SchoolPeopleService<Person> service) {
  co_return co_await service.readCsvFile();
}

// `key` is the body's key the server keeps unique; `detail` the row's detail that shows it.
template <typename Person>
PeopleApi apiOver(const SchoolPeopleService<Person>& s, std::string key, int detail) {
  PeopleApi api;
  // These lambdas are not coroutines themselves: the service goes by value into the coroutine they
  // call, so its frame does not depend on the PeopleApi that started it.
  api.list = [s](int page) { return listVia<Person>(s, page); };
  api.updateStatus = [s](QString id, bool status) { return statusVia<Person>(s, std::move(id), status); };
  api.remove = [s](QString id) { return removeVia<Person>(s, std::move(id)); };
  api.create = [s](QString body) { return createVia<Person>(s, std::move(body)); };
  api.exists = [s, key, detail](QString body) { return existsVia<Person>(s, std::move(body), key, detail); };
  api.readCsv = [s] { return readVia<Person>(s); };
  return api;
}

}  // namespace

PeopleApi PeopleApi::students(SessionAccess session) {
  return apiOver(StudentService(std::move(session)).service(), "admission_number", 0);
}

PeopleApi PeopleApi::teachers(SessionAccess session) {
  return apiOver(TeacherService(std::move(session)).service(), "email", 1);
}

}  // namespace ovk::admin
