#include "core/shared/helpers/csv_decoder.h"

#include "core/errors/error_helper.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace ovk {
namespace {

// Strict UTF-8 (no overlong form, surrogate or code point past U+10FFFF)
// holding no NUL byte.
bool isUtf8Text(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      if (c == 0) return false;
      ++i;
      continue;
    }
    int extra = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c == 0xE0) {
      extra = 2;
      lo = 0xA0;
    } else if (c == 0xED) {
      extra = 2;
      hi = 0x9F;
    } else if (c >= 0xE1 && c <= 0xEF) {
      extra = 2;
    } else if (c == 0xF0) {
      extra = 3;
      lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      extra = 3;
    } else if (c == 0xF4) {
      extra = 3;
      hi = 0x8F;
    } else {
      return false;
    }
    if (n - i <= extra || p[i + 1] < lo || p[i + 1] > hi) return false;
    for (int k = 2; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// The next line break at or after `from`: its position and length (0 at the end).
std::pair<qsizetype, int> nextBreak(QByteArrayView text, qsizetype from) {
  for (qsizetype i = from; i < text.size(); ++i) {
    if (text[i] == '\n') return {i, 1};
    if (text[i] == '\r') return {i, i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1};
  }
  return {text.size(), 0};
}

QByteArray detect(QByteArrayView text) {
  static constexpr std::array<char, 4> candidates = {',', ';', '\t', '|'};
  std::array<int, 4> score{};
  std::array<bool, 4> seen{};
  std::array<std::optional<qsizetype>, 4> lastCount{};

  qsizetype from = 0;
  for (int line = 0; line < CsvDecoder::kDetectionLines && from < text.size(); ++line) {
    const auto [end, breakLength] = nextBreak(text, from);
    const QByteArrayView content = text.sliced(from, end - from);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const auto count = static_cast<qsizetype>(std::count(content.begin(), content.end(), candidates[k]));
      if (count == 0) continue;
      seen[k] = true;
      score[k] += static_cast<int>(count);
      if (lastCount[k] && *lastCount[k] == count) score[k] += 2;
      lastCount[k] = count;
    }
    if (breakLength == 0) break;
    from = end + breakLength;
  }

  std::optional<std::size_t> best;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (seen[k] && (!best || score[k] > score[*best])) best = k;
  }
  return QByteArray(1, candidates[best.value_or(0)]);
}

// Reads one row after another from a position of the text. The separator,
// quotes and line breaks are ASCII, so the UTF-8 bytes are read as they are.
class RowReader {
 public:
  RowReader(QByteArrayView text, QByteArrayView separator, qsizetype at, int line)
      : _text(text), _separator(separator), _at(at), _line(line) {}

  bool atEnd() const { return _at >= _text.size(); }
  qsizetype at() const { return _at; }
  int line() const { return _line; }
  // The line of a quoted cell that the text ended inside, if it did.
  std::optional<int> unclosedQuote() const { return _unclosedQuote; }

  // Reads the row at the position; its fields go to `fields` when given.
  // False when its fields are all empty.
  bool read(int& cells, QStringList* fields) {
    const char* t = _text.data();
    const qsizetype n = _text.size();
    cells = 0;
    bool blank = true;
    QByteArray field;
    bool fieldEmpty = true;
    bool quoted = false;     // inside a quoted part of the field
    bool fieldStart = true;  // nothing of the field read yet
    int quoteLine = 0;       // where the quoted part began
    const auto append = [&](char c) {
      fieldEmpty = false;
      if (fields) field += c;
    };
    const auto endField = [&] {
      ++cells;
      blank = blank && fieldEmpty;
      if (fields) {
        *fields << QString::fromUtf8(field);
        field.clear();
      }
      fieldEmpty = true;
      fieldStart = true;
    };
    while (_at < n) {
      const char c = t[_at];
      if (quoted) {
        if (c == '"') {
          if (_at + 1 < n && t[_at + 1] == '"') {
            append('"');
            _at += 2;
          } else {
            quoted = false;
            ++_at;
          }
          continue;
        }
        // A break inside a quoted cell still moves to the next line of the file.
        if (c == '\n' || (c == '\r' && (_at + 1 >= n || t[_at + 1] != '\n'))) ++_line;
        append(c);
        ++_at;
        continue;
      }
      if (c == '"' && fieldStart) {
        quoted = true;
        quoteLine = _line;
        fieldStart = false;
        ++_at;
      } else if (c == _separator[0] && _text.sliced(_at).startsWith(_separator)) {
        endField();
        _at += _separator.size();
      } else if (c == '\r' || c == '\n') {
        endField();
        _at += c == '\r' && _at + 1 < n && t[_at + 1] == '\n' ? 2 : 1;
        ++_line;
        return !blank;
      } else {
        append(c);
        fieldStart = false;
        ++_at;
      }
    }
    // The last row, the text ending without a line break. Ending inside
    // quotes, the row would swallow every line after the opening quote.
    if (quoted) _unclosedQuote = quoteLine;
    endField();
    return !blank;
  }

 private:
  QByteArrayView _text;
  QByteArrayView _separator;
  qsizetype _at;
  int _line;
  std::optional<int> _unclosedQuote;
};

}  // namespace

QStringList CsvTable::cells(qsizetype row) const {
  const Start& start = _rows[static_cast<std::size_t>(row)];
  RowReader reader(_bytes, _separator, start.at, start.line);
  QStringList out;
  out.reserve(start.cells);
  int count = 0;
  reader.read(count, &out);
  return out;
}

QString CsvDecoder::unclosedQuoteMessage(int line) {
  return QStringLiteral(
             "Line %1 starts a cell with a double quote (\") that is never closed. Close it, or write a "
             "quote inside a cell as two (\"\").")
      .arg(line);
}

QString CsvDecoder::detectSeparator(const QString& text) { return QString::fromUtf8(detect(text.toUtf8())); }

ResultError<CsvTable> CsvDecoder::index(QByteArray bytes) {
  if (!isUtf8Text(bytes)) return Failed{ErrorHelper::failure(Failure::format(kNotUtf8))};
  const QByteArrayView text(bytes);
  qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  int firstLine = 1;
  QByteArray separator;
  if (text.sliced(start).startsWith("sep=")) {
    const auto [end, breakLength] = nextBreak(text, start);
    const QByteArray named = text.sliced(start + 4, end - start - 4).toByteArray();
    // Trimmed as written, but "sep=<tab>" still names the tab.
    separator = named.trimmed().isEmpty() ? named : named.trimmed();
    start = end + breakLength;
    firstLine = 2;
  }
  if (separator.isEmpty()) separator = detect(text.sliced(start));

  CsvTable table;
  // At most a row a line: room for all of them at once, so the index never
  // grows by copies beside the file.
  const auto lines =
      std::max(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
  table._rows.reserve(static_cast<std::size_t>(lines) + 1);
  RowReader reader(text, separator, start, firstLine);
  while (!reader.atEnd()) {
    const qsizetype at = reader.at();
    const int line = reader.line();
    int cells = 0;
    if (reader.read(cells, nullptr)) table._rows.push_back({at, line, cells});
  }
  if (const std::optional<int> open = reader.unclosedQuote()) {
    return Failed{ErrorHelper::failure(Failure::format(unclosedQuoteMessage(*open)))};
  }
  table._bytes = std::move(bytes);
  table._separator = std::move(separator);
  return Succeed<CsvTable>{std::move(table)};
}

ResultError<std::vector<QStringList>> CsvDecoder::decode(const QByteArray& bytes) {
  ResultError<std::vector<Row>> rows = decodeRows(bytes);
  if (!rows) return rows.failed();
  std::vector<QStringList> cells;
  for (Row& row : std::move(rows).value()) cells.push_back(std::move(row.cells));
  return Succeed<std::vector<QStringList>>{std::move(cells)};
}

ResultError<std::vector<CsvDecoder::Row>> CsvDecoder::decodeRows(const QByteArray& bytes) {
  ResultError<CsvTable> table = index(bytes);
  if (!table) return table.failed();
  std::vector<Row> rows;
  for (qsizetype i = 0; i < table.value().size(); ++i)
    rows.push_back({table.value().cells(i), table.value().line(i)});
  return Succeed<std::vector<Row>>{std::move(rows)};
}

}  // namespace ovk
