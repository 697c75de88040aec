/*
 * Lists, creates, changes and removes the people of a school, one by one or from a CSV file, with
 * one template for students and teachers. A SchoolPeopleKind supplies what differs: paths, reply
 * key, columns and the body builder. The public methods hand copies of the kind and session to
 * free coroutines that do the work. CSV data takes one of two ways: importCsv picks, decodes and
 * creates in one go, while readCsv returns an indexed file whose rows are checked first and turned
 * into bodies on demand.
 */
#include "core/services/school_people_service.h"

#include "core/models/student.h"
#include "core/models/teacher.h"
#include "core/platform/files/desktop_files.h"
#include "core/platform/scope/app_env.h"
#include "core/services/service_support.h"
#include "core/shared/form/validators.h"
#include "core/shared/helpers/csv_decoder.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace ovk {
namespace {

using json::Json;

// The coroutines take everything by value: a service may be gone after a wait.

template <typename Person>
Person personFrom(const SchoolPeopleKind& kind, const Json& body) {
  // Accepts three shapes: the record under the kind's own key, under "data", or as the reply
  // itself. A key that is found but holds no object is refused; the search does not go on to the
  // root.
  const Json& root = json::requireObject(body, "reply");
  const Json* value = json::findFirst(root, {kind.replyKey, "data"});
  return Person::fromJson(json::requireObject(value ? *value : root, "created record"));
}

template <typename Person>
QCoro::Task<ResultError<Person>> createOne(SchoolPeopleKind kind, SessionAccess session, QString jsonText) {
  // The kind is captured by value, so the reader has its own copy when the reply arrives.
  const auto read = [kind](const Json& body) { return personFrom<Person>(kind, body); };
  co_return co_await service::fetch<Person>(std::move(session), TokenRule::Stored,
                                            http::HttpRequest::post(kind.createPath).body(jsonText.toUtf8()),
                                            service::statusModelRule().accepting(200, 201), read);
}

template <typename Person>
QCoro::Task<ResultError<std::vector<Person>>> createAll(
    SchoolPeopleKind kind, SessionAccess session, std::vector<QString> texts,
    typename SchoolPeopleService<Person>::Progress onProgress) {
  std::vector<Person> created;
  const int total = static_cast<int>(texts.size());
  // Requests go out one after another, in order, and the first failure ends the run. If the second
  // of three fails, onProgress has seen (1, 3), the third is never sent, and the first record
  // stays on the server though only the failure is returned.
  for (const QString& text : texts) {
    ResultError<Person> one = co_await createOne<Person>(kind, session, text);
    if (!one) co_return one.failed();
    created.push_back(std::move(one).value());
    if (onProgress) onProgress(static_cast<int>(created.size()), total);
  }
  co_return Succeed<std::vector<Person>>{std::move(created)};
}

// DELETE and PATCH: 200 is success; another status carries the raw reply text.
service::ReplyRule changeRule() {
  // Accepted statuses are left at the rule's default; only the form of the error body changes.
  service::ReplyRule rule;
  rule.errorBody = service::ErrorBody::Text;
  return rule;
}

QCoro::Task<ResultError<bool>> change(SessionAccess session, http::HttpRequest request) {
  co_return co_await service::fetchStatus(std::move(session), TokenRule::Stored, std::move(request),
                                          changeRule());
}

// Asks the user for a single file whose name ends in one of `extensions`,
// through the platform's open-file dialog; nothing when it is cancelled.
std::optional<QString> pickFile(const QStringList& extensions) {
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
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Rows of the wrong length are left out silently, so the result can be shorter than the input
    // or empty. Cell contents are not checked here, unlike in rowProblem.
    if (rows[i].size() != kind.csvFields) continue;
    // Built by the JSON encoder: a field can never add or change keys.
    bodies.push_back(QString::fromStdString(kind.rowBody(rows[i], schoolId).dump()));
  }
  return bodies;
}

// A picked file that would not open: a plain sentence for the user (the
// import names the file), the file system's own words for the log.
ErrorModel unopenedFile(const QFile& file) {
  qWarning().noquote() << "CSV import: cannot open" << file.fileName() << "-" << file.errorString();
  return ErrorHelper::failure(Failure::other(
      QStringLiteral("The file could not be opened. Check that it still exists and that you may read it.")));
}

// The decoded rows of a file the user picks; nothing when cancelled.
std::optional<ResultError<std::vector<CsvDecoder::Row>>> pickedRows(QString* chosenPath) {
  using Rows = ResultError<std::vector<CsvDecoder::Row>>;
  const std::optional<QString> path = pickFile(QStringList(QStringLiteral("csv")));
  if (!path) return std::nullopt;
  // Set before the file is opened, so the caller knows the path even when opening fails.
  if (chosenPath) *chosenPath = *path;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return Rows(Failed{unopenedFile(file)});
  return CsvDecoder::decodeRows(file.readAll());
}

// The outer optional is empty only when the dialog was cancelled. Without a signed-in user no
// dialog opens and the result is a success with no bodies, which importCsv then reports as an
// error.
QCoro::Task<std::optional<ResultError<std::vector<QString>>>> csvBodies(SchoolPeopleKind kind,
                                                                        SessionAccess session) {
  using Bodies = ResultError<std::vector<QString>>;
  const std::optional<User> user = co_await session.authUser();
  if (!user) co_return Bodies(Succeed<std::vector<QString>>{{}});
  const std::optional<ResultError<std::vector<CsvDecoder::Row>>> rows = pickedRows(nullptr);
  if (!rows) co_return std::nullopt;
  if (!*rows) co_return Bodies(rows->failed());
  std::vector<QStringList> cells;
  // bodiesOf works on bare cells, so they are taken out of the decoded rows, the header row
  // included: it skips index 0 itself.
  for (const CsvDecoder::Row& row : rows->value()) cells.push_back(row.cells);
  co_return Bodies(
      Succeed<std::vector<QString>>{bodiesOf(kind, cells, schoolIdOf(*user).value_or(QString()))});
}

// Why a row of the right length would still be refused, or nothing.
std::optional<QString> rowProblem(const SchoolPeopleKind& kind, const QStringList& cells) {
  // The count is tested first because the later steps index the cells and take the last one as the
  // password.
  if (cells.size() != kind.csvFields)
    return QStringLiteral("It has %1 cells; %2 are needed.").arg(cells.size()).arg(kind.csvFields);
  for (int i = 0; i < cells.size(); ++i) {
    if (cells[i].trimmed().isEmpty())
      return QStringLiteral("The %1 cell is empty.").arg(kind.csvColumns.value(i));
  }
  // The sign-in page takes 8 to 20 characters: a longer password could never be typed.
  const qsizetype length = cells.back().size();
  // The length counts the cell as it stands, blanks included, although the emptiness test above
  // trims. Seven characters are refused and eight pass.
  if (length < 8) return QStringLiteral("The password is shorter than 8 characters.");
  if (length > validators::kMaxPasswordLength) {
    return QStringLiteral("The password is longer than %1 characters.").arg(validators::kMaxPasswordLength);
  }
  return std::nullopt;
}

// Runs on a worker thread when called from readCsv, so it works only from its arguments. It
// indexes the file once and notes for each person whether the row can be sent; the reasons are not
// stored.
ResultError<CsvFile> readFileAt(const SchoolPeopleKind& kind, const QString& path, const QString& schoolId) {
  QFile source(path);
  if (!source.open(QIODevice::ReadOnly)) return Failed{unopenedFile(source)};
  ResultError<CsvTable> table = CsvDecoder::index(source.readAll());
  source.close();
  if (!table) return table.failed();
  // A header and one person are too few, as for the plain import.
  if (table.value().size() <= 2) return Failed{ErrorHelper(10062, std::monostate{}).message()};
  CsvFile file;
  file.path = path;
  file.table = std::move(table).value();
  file.kind = kind;
  file.schoolId = schoolId;
  // One flag for each person, without the header: a table of 4 rows gives 3 flags, and flag i
  // belongs to table row i + 1. The size test above keeps this from going below 2.
  file.ready.resize(static_cast<std::size_t>(file.table.size() - 1));
  for (std::size_t i = 0; i < file.ready.size(); ++i) {
    // A row of another length is skipped before its cells are read.
    const bool ready = file.table.cellCount(static_cast<qsizetype>(i) + 1) == kind.csvFields &&
                       !rowProblem(kind, file.cells(i));
    // readyCount must match the number of set flags, so both are updated together.
    file.ready[i] = ready;
    if (ready) ++file.readyCount;
  }
  return Succeed<CsvFile>{std::move(file)};
}

// The user is looked up before the dialog opens. With nobody signed in, the answer is an error
// with an empty path, whereas a cancelled dialog gives nothing at all.
QCoro::Task<std::optional<PickedCsv>> readCsv(SchoolPeopleKind kind, SessionAccess session) {
  using Read = ResultError<CsvFile>;
  const std::optional<User> user = co_await session.authUser();
  if (!user) co_return PickedCsv{QString(), Read(Failed{ErrorHelper(10062, std::monostate{}).message()})};
  const std::optional<QString> path = pickFile(QStringList(QStringLiteral("csv")));
  if (!path) co_return std::nullopt;
  // A large file takes a while to read and check: the window stays live
  // meanwhile. The future hands over a pointer, since its result() copies:
  // the file's index would be copied and freed on the interface thread.
  QFuture<std::shared_ptr<Read>> reading =
      QtConcurrent::run([kind, path = *path, schoolId = schoolIdOf(*user).value_or(QString())] {
        return std::make_shared<Read>(readFileAt(kind, path, schoolId));
      });
  const std::shared_ptr<Read> read = co_await reading;
  co_return PickedCsv{*path, std::move(*read)};
}

template <typename Person>
QCoro::Task<std::optional<ResultError<std::vector<Person>>>> importCsv(
    SchoolPeopleKind kind, SessionAccess session, typename SchoolPeopleService<Person>::Progress onProgress) {
  // Three outcomes are kept apart: nothing for a cancelled dialog, the decoding or opening failure
  // passed on, and an error of its own when no row could be used. Creation starts only with at
  // least one body.
  const std::optional<ResultError<std::vector<QString>>> bodies = co_await csvBodies(kind, session);
  if (!bodies) co_return std::nullopt;
  if (!*bodies) co_return ResultError<std::vector<Person>>(bodies->failed());
  if (bodies->value().empty()) {
    co_return ResultError<std::vector<Person>>(Failed{ErrorHelper(10062, std::monostate{}).message()});
  }
  co_return co_await createAll<Person>(kind, session, bodies->value(), onProgress);
}

}  // namespace

// The person index starts at 0 and does not count the header. Bodies are built one at a time from
// the indexed cells, so the file need not hold them all; check ready first, as this does not.
QString CsvFile::body(std::size_t person) const {
  return QString::fromStdString(kind.rowBody(cells(person), schoolId).dump());
}

// The index is not range-checked and must be below ready.size(). The reason is worked out again
// from the cells with the same rowProblem that set the flag, so the two agree.
std::optional<QString> CsvFile::skipReason(std::size_t person) const {
  if (ready[person]) return std::nullopt;
  return rowProblem(kind, cells(person));
}

QStringList csvColumnsOf(const QStringList& tableHeaders) {
  // Drops the first and the last header: "No", "Name", "Email", "Action" leaves "Name" and
  // "Email". Two headers leave none.
  return tableHeaders.mid(1, tableHeaders.size() - 2);
}

template <typename Person>
SchoolPeopleService<Person>::SchoolPeopleService(SchoolPeopleKind kind, SessionAccess session)
    : _kind(std::move(kind)), _session(std::move(session)) {}

// School id and bearer token come from the same admin session, so the list asked for and the token
// sent belong together. Without such a session the failure is returned and no request is built.
QCoro::Task<ResultError<http::HttpRequest>> peopleListRequest(QString listPath, SessionAccess session,
                                                              int page) {
  const ResultError<AdminSession> admin = co_await adminSession(std::move(session));
  if (!admin.succeeded()) co_return admin.failed();
  // The id is encoded as one segment and a slash closes the path before the page is added.
  auto request = service::pagedGet(listPath % http::segment(admin.value().schoolId) % QLatin1Char('/'), page);
  request.bearer(admin.value().bearer);
  co_return Succeed<http::HttpRequest>{std::move(request)};
}

template <typename Person>
QCoro::Task<ResultError<typename SchoolPeopleService<Person>::Page>> SchoolPeopleService<Person>::list(
    int page) const {
  // Uses the general listAs with a function that returns each person unchanged.
  return listAs<Person>(page, [](Person person) { return person; });
}

// Like the other forwarding methods below, this is not a coroutine itself: it returns the task of
// a free function, so no suspended frame refers to this object.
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

// The body holds "status" alone, so other fields of the record are not sent. The temporary request
// lives until change has taken it by value.
template <typename Person>
QCoro::Task<ResultError<bool>> SchoolPeopleService<Person>::updateStatus(QString id, bool status) const {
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

template <typename Person>
QCoro::Task<std::optional<PickedCsv>> SchoolPeopleService<Person>::readCsvFile() const {
  return readCsv(_kind, _session);
}

// Reads a known path on the calling thread, with neither dialog nor user lookup; the caller
// supplies the school id. A large file holds up that thread, which readCsvFile avoids.
template <typename Person>
ResultError<CsvFile> SchoolPeopleService<Person>::readCsvAt(const QString& path,
                                                            const QString& schoolId) const {
  return readFileAt(_kind, path, schoolId);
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

// The member templates are defined in this source file, so these lines create the code that
// callers link against. Another person type needs its own line here.
template class SchoolPeopleService<Student>;
template class SchoolPeopleService<Teacher>;

}  // namespace ovk
