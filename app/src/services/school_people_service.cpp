/*
 * Lists, creates, imports, changes and deletes one kind of person at a school, with the paths,
 * reply key and CSV layout taken from a SchoolPeopleKind. The class methods are thin: they copy
 * the kind and session into free coroutines, which do the waiting and never touch the service
 * object. A CSV import runs from the file dialog through decoding and bodiesOf to createAll, which
 * sends the bodies one at a time through createOne. Three outcomes stay apart on that path:
 * nothing for a cancelled dialog, a failure, or the created records.
 */
#include "services/school_people_service.h"

#include "models/student.h"
#include "models/teacher.h"
#include "platform/files/desktop_files.h"
#include "platform/scope/app_env.h"
#include "services/service_support.h"
#include "shared/helpers/csv_decoder.h"

#include <QFile>

namespace ovk {
namespace {

using json::Json;

// The coroutines take everything by value: a service may be gone after a wait.

template <typename Person>
Person personFrom(const SchoolPeopleKind& kind, const Json& body) {
  // The record is looked up under the kind's own key, then under "data", and the whole reply is
  // used when neither is found: {"data": {"id": 7}} gives the inner object, {"id": 7} gives
  // itself. A value that is found must be an object; there is no falling back to the root from a
  // wrong one.
  const Json& root = json::requireObject(body, "reply");
  const Json* value = json::findFirst(root, {kind.replyKey, "data"});
  return Person::fromJson(json::requireObject(value ? *value : root, "created record"));
}

// Handed to service::fetch as a plain function pointer, so it must need nothing but the body. A
// single item that is not an object fails the whole page instead of being left out.
template <typename Person>
typename SchoolPeopleService<Person>::Page pageOf(const Json& body) {
  const Paginated paging = Paginated::fromJson(body);
  std::vector<Person> people;
  for (const auto& item : service::pageItems(body, "list reply")) {
    people.push_back(Person::fromJson(json::requireObject(item, "list item")));
  }
  return {std::move(people), paging};
}

template <typename Person>
QCoro::Task<ResultError<typename SchoolPeopleService<Person>::Page>> listOf(SchoolPeopleKind kind,
                                                                            SessionAccess session, int page) {
  using Page = typename SchoolPeopleService<Person>::Page;
  // The school id is part of the path, so the session has to be resolved before a request can be
  // built. A failure here ends the call with nothing sent.
  const ResultError<AdminSession> admin = co_await adminSession(session);
  if (!admin.succeeded()) co_return admin.failed();
  auto request =
      service::pagedGet(kind.listPath % http::segment(admin.value().schoolId) % QLatin1Char('/'), page);
  // The token is set by hand because adminSession has already produced it; the fetch used below
  // takes no session.
  request.bearer(admin.value().bearer);
  co_return co_await service::fetch<Page>(std::move(request), service::statusModelRule(), &pageOf<Person>);
}

template <typename Person>
QCoro::Task<ResultError<Person>> createOne(SchoolPeopleKind kind, SessionAccess session, QString jsonText) {
  // The reader keeps its own copy of the kind, since replyKey is needed only once the reply has
  // arrived.
  const auto read = [kind](const Json& body) { return personFrom<Person>(kind, body); };
  co_return co_await service::fetch<Person>(std::move(session), TokenRule::Stored,
                                            http::HttpRequest::post(kind.createPath).body(jsonText.toUtf8()),
                                            service::statusModelRule().accepting(200, 201), read);
}

// Sends strictly in order, each request starting after the previous reply was read. An empty list
// succeeds at once with no records and no progress call.
template <typename Person>
QCoro::Task<ResultError<std::vector<Person>>> createAll(
    SchoolPeopleKind kind, SessionAccess session, std::vector<QString> texts,
    typename SchoolPeopleService<Person>::Progress onProgress) {
  std::vector<Person> created;
  const int total = static_cast<int>(texts.size());
  for (const QString& text : texts) {
    // Kind and session are passed as copies, not moved, because the next round needs them again.
    ResultError<Person> one = co_await createOne<Person>(kind, session, text);
    // The caller gets only the failure; the records created before it are not handed back. If the
    // third of five fails, two exist on the server and progress last said (2, 5).
    if (!one) co_return one.failed();
    created.push_back(std::move(one).value());
    // Reported after a success, so three texts give (1, 3), (2, 3), (3, 3). An empty function is
    // allowed.
    if (onProgress) onProgress(static_cast<int>(created.size()), total);
  }
  co_return Succeed<std::vector<Person>>{std::move(created)};
}

// DELETE and PATCH: 200 is success; another status carries the raw reply text.
service::ReplyRule changeRule() {
  service::ReplyRule rule;
  rule.errorBody = service::ErrorBody::Text;
  return rule;
}

// Shared by remove and updateStatus, whose replies are judged by status alone and never read as a
// record.
QCoro::Task<ResultError<bool>> change(SessionAccess session, http::HttpRequest request) {
  co_return co_await service::fetchStatus(std::move(session), TokenRule::Stored, std::move(request),
                                          changeRule());
}

// The platform's open-file dialog for one file with one of `extensions`.
std::optional<QString> pickFile(const QStringList& extensions) {
  // Builds the dialog's filter: {"csv", "txt"} becomes "CSV files (*.csv *.txt)". Extensions are
  // given without a dot.
  QStringList patterns;
  for (const auto& ext : extensions) patterns << QStringLiteral("*.") % ext;
  return AppEnv::get<DesktopFiles>().openFileName(
      QStringLiteral("Picker CSV File"),
      QStringLiteral("CSV files (") % patterns.join(QLatin1Char(' ')) % QLatin1Char(')'));
}

std::vector<QString> bodiesOf(const SchoolPeopleKind& kind, const std::vector<QStringList>& rows,
                              const QString& schoolId) {
  std::vector<QString> bodies;
  if (rows.size() <= 2) return bodies;  // a header and one row are too few
  // Starts at 1 to leave out the header, so three rows give at most two bodies.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Rows of another width are dropped silently. The result can be shorter than the file, and a
    // body's index does not tell its row.
    if (rows[i].size() != kind.csvFields) continue;
    // Built by the JSON encoder: a field can never add or change keys.
    bodies.push_back(QString::fromStdString(kind.rowBody(rows[i], schoolId).dump()));
  }
  return bodies;
}

// The outer optional is empty only for a cancelled dialog; every other end, even an empty list, is
// a result inside it.
QCoro::Task<std::optional<ResultError<std::vector<QString>>>> csvBodies(SchoolPeopleKind kind,
                                                                        SessionAccess session) {
  using Bodies = ResultError<std::vector<QString>>;
  const std::optional<User> user = co_await session.authUser();
  // Checked before the dialog opens: without a stored user no file is asked for, and the list is
  // empty.
  if (!user) co_return Bodies(Succeed<std::vector<QString>>{{}});
  // No braced list in a coroutine: g++ 12 can free its array too early.
  const std::optional<QString> path = pickFile(QStringList(QStringLiteral("csv")));
  if (!path) co_return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) {
    // An unreadable file is a failure, not an empty optional, which callers take as the user's own
    // cancel.
    co_return Bodies(Failed{ErrorHelper::failure(Failure::other(file.errorString()))});
  }
  const ResultError<std::vector<QStringList>> rows = CsvDecoder::decode(file.readAll());
  if (!rows) co_return Bodies(rows.failed());
  co_return Bodies(
      Succeed<std::vector<QString>>{bodiesOf(kind, rows.value(), schoolIdOf(*user).value_or(QString()))});
}

template <typename Person>
QCoro::Task<std::optional<ResultError<std::vector<Person>>>> importCsv(
    SchoolPeopleKind kind, SessionAccess session, typename SchoolPeopleService<Person>::Progress onProgress) {
  const std::optional<ResultError<std::vector<QString>>> bodies = co_await csvBodies(kind, session);
  if (!bodies) co_return std::nullopt;
  if (!*bodies) co_return ResultError<std::vector<Person>>(bodies->failed());
  // An empty list means no stored user, too few rows, or no row of the right width. It must stop
  // here, since createAll would report success for it.
  if (bodies->value().empty()) {
    co_return ResultError<std::vector<Person>>(Failed{ErrorHelper(10062, std::monostate{}).message()});
  }
  co_return co_await createAll<Person>(kind, session, bodies->value(), onProgress);
}

}  // namespace

template <typename Person>
SchoolPeopleService<Person>::SchoolPeopleService(SchoolPeopleKind kind, SessionAccess session)
    : _kind(std::move(kind)), _session(std::move(session)) {}

template <typename Person>
QCoro::Task<ResultError<typename SchoolPeopleService<Person>::Page>> SchoolPeopleService<Person>::list(
    int page) const {
  // Not a coroutine itself: the members are copied into listOf's parameters during this call.
  // Waiting here instead would tie the task to the life of the service.
  return listOf<Person>(_kind, _session, page);
}

template <typename Person>
QCoro::Task<ResultError<Person>> SchoolPeopleService<Person>::create(QString jsonText) const {
  return createOne<Person>(_kind, _session, std::move(jsonText));
}

template <typename Person>
QCoro::Task<ResultError<std::vector<Person>>> SchoolPeopleService<Person>::createMany(
    std::vector<QString> jsonTexts, Progress onProgress) const {
  return createAll<Person>(_kind, _session, std::move(jsonTexts), std::move(onProgress));
}

template <typename Person>
QCoro::Task<std::optional<ResultError<std::vector<Person>>>> SchoolPeopleService<Person>::createFromCSV(
    Progress onProgress) const {
  return importCsv<Person>(_kind, _session, std::move(onProgress));
}

template <typename Person>
QCoro::Task<ResultError<bool>> SchoolPeopleService<Person>::remove(QString id) const {
  return change(_session, http::HttpRequest::del(_kind.deletePath % http::segment(id)));
}

template <typename Person>
QCoro::Task<ResultError<bool>> SchoolPeopleService<Person>::updateStatus(QString id, bool status) const {
  // The id goes in the path and only the flag in the body: {"status": true} or {"status": false}.
  return change(
      _session,
      std::move(
          http::HttpRequest::patch(_kind.statusPath % http::segment(id)).json(Json{{"status", status}})));
}

template <typename Person>
QCoro::Task<std::optional<ResultError<std::vector<QString>>>> SchoolPeopleService<Person>::getDataFromCSV()
    const {
  return csvBodies(_kind, _session);
}

// The same row rules as the import, applied to rows already decoded, with no dialog or session.
template <typename Person>
std::vector<QString> SchoolPeopleService<Person>::bodiesFromRows(const std::vector<QStringList>& rows,
                                                                 const QString& schoolId) const {
  return bodiesOf(_kind, rows, schoolId);
}

template <typename Person>
Person SchoolPeopleService<Person>::personFromReply(const Json& body) const {
  return personFrom<Person>(_kind, body);
}

template <typename Person>
std::optional<QString> SchoolPeopleService<Person>::pickCsvFile(const QStringList& allowedExtensions) {
  return pickFile(allowedExtensions);
}

// The method bodies are in this source file, so other sources can link only against the types
// instantiated here. Another person type needs its own line.
template class SchoolPeopleService<Student>;
template class SchoolPeopleService<Teacher>;

}  // namespace ovk
