#pragma once

// The students and teachers of the administrator's school: one
// implementation over their differences (paths, reply keys, CSV columns).

#include "core/errors/result_error.h"
#include "core/models/paginated.h"
#include "core/services/paged_list.h"
#include "core/services/session_access.h"
#include "core/shared/helpers/csv_decoder.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ovk {

struct SchoolPeopleKind {
  QString listPath;  // + "{school id}/" + paging query
  QString createPath;
  QString deletePath;    // + "{id}"
  QString statusPath;    // + "{id}"
  std::string replyKey;  // the created record: this key, else "data", else the reply
  int csvFields;
  // The creation body of one CSV row of exactly csvFields fields.
  std::function<json::Json(const QStringList& fields, const QString& schoolId)> rowBody;
  // The names of the file's columns, in order; the last one is the password.
  QStringList csvColumns;
};

// A picked CSV file, read and checked off the UI thread: its rows (the
// header first) and which of the people after the header will be sent. A
// person's cells, body and reason to be skipped are read from the file's
// bytes when asked for, so a large file is held about once.
struct CsvFile {
  QString path;
  CsvTable table;
  std::vector<bool> ready;  // one a person, in file order (table row i + 1)
  std::size_t readyCount = 0;
  SchoolPeopleKind kind;
  QString schoolId;

  std::size_t people() const { return ready.size(); }
  int line(std::size_t person) const { return table.line(static_cast<qsizetype>(person) + 1); }
  QStringList cells(std::size_t person) const { return table.cells(static_cast<qsizetype>(person) + 1); }
  // The creation body of a ready person.
  QString body(std::size_t person) const;
  // Why a person will not be sent: a wrong cell count, an empty cell, a
  // password the sign-in page would not take; nothing when ready.
  std::optional<QString> skipReason(std::size_t person) const;
};

// A picked CSV file: its path (empty when no file was picked) and the file
// read and checked, or why it could not be, so the refusal can name it.
struct PickedCsv {
  QString path;
  ResultError<CsvFile> read;
};

// A CSV file's columns: the table page's headers without "#" and the last, empty one.
QStringList csvColumnsOf(const QStringList& tableHeaders);

// The GET of one page of people (`listPath` of a SchoolPeopleKind) with the
// administrator's bearer, or why it cannot go out.
QCoro::Task<ResultError<http::HttpRequest>> peopleListRequest(QString listPath, SessionAccess session,
                                                              int page);

// That page's people, each made a Row by `row` as soon as it is read.
template <typename Person, typename Row, typename MakeRow>
QCoro::Task<ResultError<std::pair<std::vector<Row>, Paginated>>> peopleListPage(QString listPath,
                                                                                SessionAccess session,
                                                                                int page, MakeRow row) {
  const ResultError<http::HttpRequest> request =
      co_await peopleListRequest(std::move(listPath), std::move(session), page);
  if (!request.succeeded()) co_return request.failed();
  const auto made = [row](const json::Json& item) {
    return row(Person::fromJson(json::requireObject(item, "list item")));
  };
  co_return co_await service::fetchPage<Row>(request.value(), "list reply", made);
}

template <typename Person>
class SchoolPeopleService final {
 public:
  using Page = std::pair<std::vector<Person>, Paginated>;
  using Progress = std::function<void(int done, int total)>;

  SchoolPeopleService(SchoolPeopleKind kind, SessionAccess session);

  QCoro::Task<ResultError<Page>> list(int page) const;
  // As list, each person made a Row by `row` (Row(Person)) as soon as it is
  // read: a long page holds its rows alone, never its records beside them.
  template <typename Row, typename MakeRow>
  QCoro::Task<ResultError<std::pair<std::vector<Row>, Paginated>>> listAs(int page, MakeRow row) const {
    return peopleListPage<Person, Row>(_kind.listPath, _session, page, std::move(row));
  }
  // Sends the JSON text unchanged.
  QCoro::Task<ResultError<Person>> create(QString jsonText) const;
  // One after another; the first failure ends it (those created stay).
  QCoro::Task<ResultError<std::vector<Person>>> createMany(std::vector<QString> jsonTexts,
                                                           Progress onProgress = {}) const;
  // Nothing when the user cancels the file dialog.
  QCoro::Task<std::optional<ResultError<std::vector<Person>>>> createFromCSV(Progress onProgress = {}) const;
  QCoro::Task<ResultError<bool>> remove(QString id) const;
  QCoro::Task<ResultError<bool>> updateStatus(QString id, bool status) const;

  // The creation bodies of a chosen CSV file; nothing when the dialog is
  // cancelled; a failure for a file that cannot be read or decoded.
  QCoro::Task<std::optional<ResultError<std::vector<QString>>>> getDataFromCSV() const;
  // A picked file's people, read off the UI thread; nothing when the dialog
  // is cancelled; a failure for a file that cannot be read or decoded, or
  // holds fewer than two people.
  QCoro::Task<std::optional<PickedCsv>> readCsvFile() const;
  // The file at `path` read and checked, on the calling thread.
  ResultError<CsvFile> readCsvAt(const QString& path, const QString& schoolId) const;

  // The bodies of decoded rows: the first row is a header; more than two rows are needed.
  std::vector<QString> bodiesFromRows(const std::vector<QStringList>& rows, const QString& schoolId) const;

  // The created record of a reply.
  Person personFromReply(const json::Json& body) const;

  static std::optional<QString> pickCsvFile(const QStringList& allowedExtensions);

 private:
  SchoolPeopleKind _kind;
  SessionAccess _session;
};

}  // namespace ovk
