#include "services/school_people_service.h"

#include "models/student.h"
#include "models/teacher.h"
#include "platform/files/desktop_files.h"
#include "platform/http/http_client.h"
#include "platform/scope/app_env.h"
#include "shared/helpers/csv_decoder.h"
#include "shared/helpers/error_helper.h"
#include "shared/helpers/url_helper.h"

#include <QFile>

namespace ovk {
namespace {

using json::Json;

ErrorModel unauthenticated() { return ErrorHelper(401, std::monostate{}).message(); }

ErrorModel formatFailure(const std::exception& e) {
  return ErrorHelper::failure(Failure::format(QString::fromUtf8(e.what())));
}

// The coroutines take everything by value: a service may be gone after a wait.

template <typename Person>
Person personFrom(const SchoolPeopleKind& kind, const Json& body) {
  const Json& root = json::requireObject(body, "reply");
  const Json* value = json::findFirst(root, {kind.replyKey, "data"});
  return Person::fromJson(json::requireObject(value ? *value : root, "created record"));
}

template <typename Person>
QCoro::Task<ResultError<typename SchoolPeopleService<Person>::Page>> listOf(SchoolPeopleKind kind,
                                                                           SessionAccess session, int page) {
  using Page = typename SchoolPeopleService<Person>::Page;
  const std::optional<Token> token = co_await session.token();
  const std::optional<User> user = co_await session.authUser();
  if (!token || !user) co_return Failed{unauthenticated()};
  const std::optional<QString> schoolId = co_await resolveSchoolId(session, *user);
  if (!schoolId) co_return Failed{noSchoolError()};

  const http::HttpResult result = co_await http::send(
      http::HttpRequest::get(kind.listPath % http::segment(*schoolId) % QLatin1Char('/'))
          .query(QStringLiteral("itemsPerPage"), QString::number(UrlHelper::kItemsPerPage))
          .query(QStringLiteral("currentPage"), QString::number(page))
          .bearer(token->accessToken.value_or(QString())));
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (response.status != 200) co_return Failed{response.statusModel()};
  try {
    const Json body = json::parse(json::toStd(response.text()));
    const Paginated paging = Paginated::fromJson(body);
    std::vector<Person> people;
    if (const Json* data = json::array(json::requireObject(body, "list reply"), "data")) {
      for (const auto& item : *data) people.push_back(Person::fromJson(json::requireObject(item, "list item")));
    }
    co_return Succeed<Page>{{std::move(people), paging}};
  } catch (const std::exception& e) {
    co_return Failed{formatFailure(e)};
  }
}

template <typename Person>
QCoro::Task<ResultError<Person>> createOne(SchoolPeopleKind kind, SessionAccess session, QString jsonText) {
  const std::optional<Token> token = co_await session.token();
  if (!token) co_return Failed{unauthenticated()};
  const http::HttpResult result = co_await http::send(
      http::HttpRequest::post(kind.createPath).body(jsonText.toUtf8()).bearer(token->accessToken.value_or(QString())));
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (response.status != 200 && response.status != 201) co_return Failed{response.statusModel()};
  try {
    co_return Succeed<Person>{personFrom<Person>(kind, json::parse(json::toStd(response.text())))};
  } catch (const std::exception& e) {
    co_return Failed{formatFailure(e)};
  }
}

template <typename Person>
QCoro::Task<ResultError<std::vector<Person>>> createAll(SchoolPeopleKind kind, SessionAccess session,
                                                        std::vector<QString> texts,
                                                        typename SchoolPeopleService<Person>::Progress onProgress) {
  std::vector<Person> created;
  const int total = static_cast<int>(texts.size());
  for (const QString& text : texts) {
    ResultError<Person> one = co_await createOne<Person>(kind, session, text);
    if (!one) co_return one.failed();
    created.push_back(std::move(one).value());
    if (onProgress) onProgress(static_cast<int>(created.size()), total);
  }
  co_return Succeed<std::vector<Person>>{std::move(created)};
}

// DELETE and PATCH: 200 is success; another status carries the raw reply text.
QCoro::Task<ResultError<bool>> change(SessionAccess session, http::HttpRequest request) {
  const std::optional<Token> token = co_await session.token();
  if (!token) co_return Failed{unauthenticated()};
  request.bearer(token->accessToken.value_or(QString()));
  const http::HttpResult result = co_await http::send(request);
  if (!result.hasResponse()) co_return Failed{result.failureModel()};
  const http::HttpResponse& response = result.response();
  if (response.status != 200) co_return Failed{ErrorHelper(response.status, response.text()).message()};
  co_return Succeed<bool>{true};
}

// The platform's open-file dialog for one file with one of `extensions`.
std::optional<QString> pickFile(const QStringList& extensions) {
  QStringList patterns;
  for (const auto& ext : extensions) patterns << QStringLiteral("*.") % ext;
  return AppEnv::get<DesktopFiles>().openFileName(
      QStringLiteral("Picker CSV File"), QStringLiteral("CSV files (") % patterns.join(QLatin1Char(' ')) % QLatin1Char(')'));
}

std::vector<QString> bodiesOf(const SchoolPeopleKind& kind, const std::vector<QStringList>& rows,
                              const QString& schoolId) {
  std::vector<QString> bodies;
  if (rows.size() <= 2) return bodies;  // a header and one row are too few
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].size() != kind.csvFields) continue;
    // Built by the JSON encoder: a field can never add or change keys.
    bodies.push_back(QString::fromStdString(kind.rowBody(rows[i], schoolId).dump()));
  }
  return bodies;
}

QCoro::Task<std::optional<ResultError<std::vector<QString>>>> csvBodies(SchoolPeopleKind kind,
                                                                        SessionAccess session) {
  using Bodies = ResultError<std::vector<QString>>;
  const std::optional<User> user = co_await session.authUser();
  if (!user) co_return Bodies(Succeed<std::vector<QString>>{{}});
  // No braced list in a coroutine: g++ 12 can free its array too early.
  const std::optional<QString> path = pickFile(QStringList(QStringLiteral("csv")));
  if (!path) co_return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) {
    co_return Bodies(Failed{ErrorHelper::failure(Failure::other(file.errorString()))});
  }
  const ResultError<std::vector<QStringList>> rows = CsvDecoder::decode(file.readAll());
  if (!rows) co_return Bodies(rows.failed());
  co_return Bodies(Succeed<std::vector<QString>>{bodiesOf(kind, rows.value(), schoolIdOf(*user).value_or(QString()))});
}

template <typename Person>
QCoro::Task<std::optional<ResultError<std::vector<Person>>>> importCsv(
    SchoolPeopleKind kind, SessionAccess session, typename SchoolPeopleService<Person>::Progress onProgress) {
  const std::optional<ResultError<std::vector<QString>>> bodies = co_await csvBodies(kind, session);
  if (!bodies) co_return std::nullopt;
  if (!*bodies) co_return ResultError<std::vector<Person>>(bodies->failed());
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
QCoro::Task<ResultError<typename SchoolPeopleService<Person>::Page>> SchoolPeopleService<Person>::list(int page) const {
  return listOf<Person>(_kind, _session, page);
}

template <typename Person>
QCoro::Task<ResultError<Person>> SchoolPeopleService<Person>::create(QString jsonText) const {
  return createOne<Person>(_kind, _session, std::move(jsonText));
}

template <typename Person>
QCoro::Task<ResultError<std::vector<Person>>> SchoolPeopleService<Person>::createMany(std::vector<QString> jsonTexts,
                                                                                      Progress onProgress) const {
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
  return change(_session, std::move(http::HttpRequest::patch(_kind.statusPath % http::segment(id))
                                        .json(Json{{"status", status}})));
}

template <typename Person>
QCoro::Task<std::optional<ResultError<std::vector<QString>>>> SchoolPeopleService<Person>::getDataFromCSV() const {
  return csvBodies(_kind, _session);
}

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

template class SchoolPeopleService<Student>;
template class SchoolPeopleService<Teacher>;

}  // namespace ovk
