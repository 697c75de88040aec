/*
 * Turns the bytes of a CSV file into rows of text cells. decodeRows checks the encoding, settles
 * the separator from a "sep=" line or through detectSeparator, and hands the rest to parseRows,
 * which walks the text once; decode gives the same rows without their line numbers. Line numbers
 * count lines of the file, so dropped blank rows and breaks inside quoted cells still move them
 * on.
 */
#include "shared/helpers/csv_decoder.h"

#include "shared/helpers/error_helper.h"

#include <QStringDecoder>

#include <array>
#include <optional>

namespace ovk {
namespace {

// The next line break at or after `from`: its position and length (0 at the end).
std::pair<qsizetype, int> nextBreak(const QString& text, qsizetype from) {
  for (qsizetype i = from; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\n')) return {i, 1};
    // CR LF is one break of length 2: for a, CR, LF, b the answer is {1, 2} and reading goes on at
    // 3.
    if (text[i] == QLatin1Char('\r'))
      return {i, i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? 2 : 1};
  }
  return {text.size(), 0};
}

std::vector<CsvDecoder::Row> parseRows(const QString& text, qsizetype start, int firstLine,
                                       const QString& separator) {
  std::vector<CsvDecoder::Row> rows;
  QStringList row;
  int line = firstLine;     // the line at the reading position
  int rowLine = firstLine;  // the line the current row started on
  QString field;
  bool quoted = false;     // inside a quoted part of the field
  bool fieldStart = true;  // nothing of the field read yet
  auto endField = [&] {
    row << field;
    field.clear();
    fieldStart = true;
  };
  auto endRow = [&] {
    endField();
    bool blank = true;
    // A row of separators alone is blank too, but a cell holding just a space is not.
    for (const auto& f : row) blank = blank && f.isEmpty();
    if (!blank) rows.push_back({row, rowLine});
    row.clear();
  };
  // A break inside a quoted cell still moves to the next line of the file.
  auto countBreak = [&](qsizetype at) {
    // Of a CR LF pair only the LF counts, so the pair adds one line, not two.
    if (text[at] == QLatin1Char('\n') ||
        (text[at] == QLatin1Char('\r') && (at + 1 >= text.size() || text[at + 1] != QLatin1Char('\n'))))
      ++line;
  };

  qsizetype i = start;
  while (i < text.size()) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += QLatin1Char('"');
          i += 2;
        } else {
          quoted = false;
          ++i;
        }
      } else {
        countBreak(i);
        field += c;
        ++i;
      }
      continue;
    }
    // A quote opens a quoted part only as the first character of a field: ab"c keeps its quote.
    // Text after the closing quote joins the same field, so "a"b gives ab.
    if (c == QLatin1Char('"') && fieldStart) {
      quoted = true;
      fieldStart = false;
      // An empty separator would match at every position and move i by 0, so the loop would never
      // end.
      ++i;
    } else if (!separator.isEmpty() && QStringView(text).mid(i).startsWith(separator)) {
      endField();
      i += separator.size();
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      endRow();
      i += nextBreak(text, i).second;
      rowLine = ++line;
    } else {
      field += c;
      fieldStart = false;
      ++i;
    }
  }
  // The last row, unless the text ended with a line break.
  if (!fieldStart || !row.isEmpty() || quoted) endRow();
  return rows;
}

}  // namespace

QString CsvDecoder::detectSeparator(const QString& text) {
  static const std::array<QString, 4> candidates = {QStringLiteral(","), QStringLiteral(";"),
                                                    QStringLiteral("\t"), QStringLiteral("|")};
  std::array<int, 4> score{};
  std::array<bool, 4> seen{};
  std::array<std::optional<qsizetype>, 4> lastCount{};

  qsizetype from = 0;
  for (int line = 0; line < kDetectionLines && from < text.size(); ++line) {
    const auto [end, breakLength] = nextBreak(text, from);
    const QStringView content = QStringView(text).mid(from, end - from);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const qsizetype count = content.count(candidates[k]);
      if (count == 0) continue;
      seen[k] = true;
      score[k] += static_cast<int>(count);
      // A count equal to that of the last line holding this candidate earns 2 extra, which favours
      // regular columns. For the lines "a;b,c" and "d;e" the semicolon scores 1 + 1 + 2 = 4 and
      // the comma 1.
      if (lastCount[k] && *lastCount[k] == count) score[k] += 2;
      lastCount[k] = count;
    }
    if (breakLength == 0) break;
    from = end + breakLength;
  }

  std::optional<std::size_t> best;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    // The strict comparison leaves a tie with the earlier candidate, so the comma wins over the
    // others.
    if (seen[k] && (!best || score[k] > score[*best])) best = k;
  }
  return best ? candidates[*best] : candidates[0];
}

ResultError<std::vector<QStringList>> CsvDecoder::decode(const QByteArray& bytes) {
  ResultError<std::vector<Row>> rows = decodeRows(bytes);
  if (!rows) return rows.failed();
  std::vector<QStringList> cells;
  for (Row& row : std::move(rows).value()) cells.push_back(std::move(row.cells));
  return Succeed<std::vector<QStringList>>{std::move(cells)};
}

ResultError<std::vector<CsvDecoder::Row>> CsvDecoder::decodeRows(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end of the bytes an error instead of a remainder
  // kept for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode does its work when its result is converted to QString, so hasError is meaningful only
  // after this line.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    return Failed{ErrorHelper::failure(Failure::format(QStringLiteral("The file is not valid UTF-8 text.")))};
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

  QString separator;
  qsizetype start = 0;
  int firstLine = 1;
  if (text.startsWith(QLatin1String("sep="))) {
    const auto [end, breakLength] = nextBreak(text, 0);
    const QString named = text.mid(4, end - 4);
    // Trimmed as written, but "sep=<tab>" still names the tab.
    separator = named.trimmed().isEmpty() ? named : named.trimmed();
    start = end + breakLength;
    firstLine = 2;
  }
  // Reached with an empty separator when there is no "sep=" line or it names nothing; in the
  // latter case that line is still skipped.
  if (separator.isEmpty()) separator = detectSeparator(text.mid(start));
  return Succeed<std::vector<Row>>{parseRows(text, start, firstLine, separator)};
}

}  // namespace ovk
