#pragma once

#include "shared/helpers/result_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ovk {

// Decodes the CSV files that administrators import:
// - strict UTF-8 (a malformed sequence fails), an initial byte order mark skipped;
// - a first line "sep=<text>" names the separator (and is not a row); else the
//   separator is detected among comma, semicolon, tab and vertical bar from
//   the first ten lines (comma when none occurs);
// - fields may be enclosed in double quotes ("" inside stands for one quote;
//   separators and line breaks inside are part of the field);
// - rows end with CR LF, LF or CR; rows whose fields are all empty are dropped;
// - every field is text, exactly as written.
class CsvDecoder {
 public:
  static constexpr int kDetectionLines = 10;

  // One decoded row and the file line (from 1) it starts on.
  struct Row {
    QStringList cells;
    int line = 0;
    bool operator==(const Row&) const = default;
  };

  static ResultError<std::vector<QStringList>> decode(const QByteArray& bytes);
  // The same rows, each with its first line, so a message can point into the file.
  static ResultError<std::vector<Row>> decodeRows(const QByteArray& bytes);

  // The separator the first ten lines of `text` suggest (no "sep=" line).
  static QString detectSeparator(const QString& text);
};

}  // namespace ovk
