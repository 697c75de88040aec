#pragma once

// The students and teachers of the administrator's school: one
// implementation over their differences (paths, reply keys, CSV columns).

#include "models/paginated.h"
#include "services/session_access.h"
#include "shared/helpers/csv_decoder.h"
#include "shared/helpers/result_error.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ovk {

// One data row of a picked CSV file: its first line in the file, its cells,
// and either its creation body or why it will not be sent.
struct CsvPerson {
  int line = 0;
  QStringList cells;
  QString body;  // empty when skipped
  std::optional<QString> skipReason;
};

struct CsvFile {
  QString path;
  std::vector<CsvPerson> people;  // in file order, the header left out
};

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

// A CSV file's columns: the table page's headers without "#" and the last, empty one.
QStringList csvColumnsOf(const QStringList& tableHeaders);

template <typename Person>
class SchoolPeopleService final {
 public:
  using Page = std::pair<std::vector<Person>, Paginated>;
  using Progress = std::function<void(int done, int total)>;

  SchoolPeopleService(SchoolPeopleKind kind, SessionAccess session);

  QCoro::Task<ResultError<Page>> list(int page) const;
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
  // A picked file's people with their lines, each ready or skipped with its
  // reason (a wrong cell count, an empty cell, a password the sign-in page
  // would not take); nothing when the dialog is cancelled; a failure for a
  // file that cannot be read or decoded, or holds fewer than two people.
  QCoro::Task<std::optional<ResultError<CsvFile>>> readCsvFile() const;
  CsvFile classifyRows(const std::vector<CsvDecoder::Row>& rows, const QString& schoolId) const;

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
