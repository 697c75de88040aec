#pragma once

#include "core/errors/result_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ovk {

// A decoded CSV file that keeps its bytes and where each row starts, so a
// large file costs little more than its own size: a row's cells are read
// when asked for. Rows whose cells are all empty are not in it.
class CsvTable {
 public:
  qsizetype size() const { return static_cast<qsizetype>(_rows.size()); }
  // The file line (from 1) a row starts on.
  int line(qsizetype row) const { return _rows[static_cast<std::size_t>(row)].line; }
  int cellCount(qsizetype row) const { return _rows[static_cast<std::size_t>(row)].cells; }
  QStringList cells(qsizetype row) const;

 private:
  friend class CsvDecoder;
  struct Start {
    qsizetype at;
    int line;
    int cells;
  };
  QByteArray _bytes;
  QByteArray _separator;
  std::vector<Start> _rows;
};

// Decodes the CSV files that administrators import:
// - strict UTF-8 (a malformed sequence fails, and so does a NUL byte, which
//   no text holds: a file saved as UTF-16 is refused, not read as UTF-8);
//   an initial byte order mark skipped;
// - a first line "sep=<text>" names the separator (and is not a row); else the
//   first ten lines decide between comma, semicolon, tab and vertical bar
//   (comma when none of them occurs);
// - fields may be enclosed in double quotes ("" inside stands for one quote;
//   separators and line breaks inside are part of the field); a quote that is
//   never closed fails, naming the line it opens on;
// - a row ends at CR LF, at LF or at a lone CR; a row with nothing in any of
//   its fields is dropped;
// - every field is text, exactly as written.
class CsvDecoder {
 public:
  static constexpr int kDetectionLines = 10;
  // The failure's detail for text that is not UTF-8.
  static inline const QString kNotUtf8 = QStringLiteral("The file is not valid UTF-8 text.");
  // The failure's detail for a quote opened on `line` and never closed.
  static QString unclosedQuoteMessage(int line);

  // One decoded row and the file line (from 1) it starts on.
  struct Row {
    QStringList cells;
    int line = 0;
    bool operator==(const Row&) const = default;
  };

  static ResultError<CsvTable> index(QByteArray bytes);
  static ResultError<std::vector<QStringList>> decode(const QByteArray& bytes);
  // The same rows, each with its first line, so a message can point into the file.
  static ResultError<std::vector<Row>> decodeRows(const QByteArray& bytes);

  // The separator the first ten lines of `text` suggest (no "sep=" line).
  static QString detectSeparator(const QString& text);
};

}  // namespace ovk
