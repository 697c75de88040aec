/*
 * Fetches the class tree in one request, decodes the list under "data" and writes the classes to
 * the local box before returning them. A failed request or an unreadable reply returns early, so
 * the box keeps what it held before.
 */
#include "core/services/class_service.h"

#include "core/json/json.h"
#include "core/models/class_model.h"
#include "core/services/service_support.h"
#include "core/services/store_boundary.h"
#include "core/vorn/boxes/boxes.h"

namespace ovk {

namespace {

using Classes = std::vector<std::shared_ptr<ClassModel>>;

Classes classesOf(const json::Json& body) {
  const json::Json& data = json::requireObject(body, "classes reply").at("data");
  // A missing "data" throws from at() and any other shape throws here, so a malformed reply never
  // passes for an empty list.
  if (!data.is_array()) throw json::ParseError("\"data\" is not a list");
  Classes classes;
  for (const auto& item : data) classes.push_back(ClassModel::fromJson(item));
  return classes;
}

}  // namespace

ClassService::ClassService(SessionAccess session) : _session(std::move(session)) {}

QCoro::Task<ResultError<std::vector<std::shared_ptr<ClassModel>>>> ClassService::getClassesWithSubjects()
    const {
  const ResultError<Classes> fetched = co_await service::fetch<Classes>(
      _session, TokenRule::Stored, http::HttpRequest::get(QStringLiteral("/api/classes/with/subjects")),
      service::statusModelRule(), &classesOf);
  if (!fetched.succeeded()) co_return fetched.failed();
  const Classes& classes = fetched.value();
  // Each class under its id; the writes are not waited for and a failing
  // one does not change the answer.
  service::fromStore([&classes] {
    auto box = Boxes::classModels();
    for (const auto& c : classes) {
      // A class without an id has no key: it is returned but not stored. Nothing is deleted here,
      // so classes absent from the reply keep their old entries.
      if (c && c->id) (void)box.put(vorn::Key(*c->id), c);
    }
  });
  co_return Succeed<Classes>{classes};
}

}  // namespace ovk
