/*
 * Turns ISO-8601 texts into a count of microseconds since the epoch plus a UTC mark, and back.
 * Parsing tries a fast fixed-position reader first and a regular expression second; both only
 * split the text into numbers, and the calendar check and zone arithmetic follow in one place.
 * Conversions through QDateTime work in milliseconds, so the microseconds are carried beside it
 * where they must survive.
 */
#include "core/json/iso_date.h"

#include <QRegularExpression>

namespace ovk::json {

namespace {

// Rounds toward minus infinity where plain division rounds toward zero: floorDiv(-1500, 1000) is
// (-1500 - 999) / 1000 = -2, not -1. `b` must be positive.
qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : (a - (b - 1)) / b; }

}  // namespace

namespace {

// The fields of a date text, before they are checked.
struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  qint64 micros = 0;
  bool zoned = false;  // else local time
  int offsetSeconds = 0;
};

// `count` ASCII digits at `at` as a number, or -1.
int digitsAt(QStringView text, qsizetype at, qsizetype count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (qsizetype i = at; i < at + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The shape servers send, "2024-05-01T10:30:00.123Z" or with "+03:00" or no
// zone, read without the pattern: a long list has a date per item. Anything
// else is left to the pattern.
std::optional<DateParts> commonShape(QStringView t) {
  // The length test comes first because the fixed positions up to 16 are indexed right after it.
  if (t.size() < 19 || t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':')
    return std::nullopt;
  DateParts p{digitsAt(t, 0, 4),  digitsAt(t, 5, 2),  digitsAt(t, 8, 2),
              digitsAt(t, 11, 2), digitsAt(t, 14, 2), digitsAt(t, 17, 2)};
  if (p.year < 0 || p.month < 0 || p.day < 0 || p.hour < 0 || p.minute < 0 || p.second < 0)
    return std::nullopt;
  qsizetype at = 19;
  if (at < t.size() && t[at] == u'.') {
    const qsizetype from = ++at;
    while (at < t.size() && digitsAt(t, at, 1) >= 0) {
      // Only microseconds are kept; further digits are dropped.
      if (at - from < 6) p.micros = p.micros * 10 + digitsAt(t, at, 1);
      ++at;
    }
    if (at == from) return std::nullopt;
    // Scales a short fraction up to six digits: ".5" is read as 5 and becomes 500000.
    for (qsizetype i = at - from; i < 6; ++i) p.micros *= 10;
  }
  if (at == t.size()) return p;
  p.zoned = true;
  if (at + 1 == t.size() && t[at] == u'Z') return p;
  // An offset must be exactly the last six characters. "+0300" or "+03" fails here and is left to
  // the pattern.
  if (at + 6 != t.size() || (t[at] != u'+' && t[at] != u'-') || t[at + 3] != u':') return std::nullopt;
  const int hours = digitsAt(t, at + 1, 2), minutes = digitsAt(t, at + 4, 2);
  if (hours < 0 || minutes < 0) return std::nullopt;
  p.offsetSeconds = (t[at] == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  return p;
}

// The slower reader for the other accepted forms: a date alone, a space or "t" as separator, a
// comma before the fraction, missing minutes or seconds, short offsets. Parts left out count as
// zero, so "2024-05-01 10" is 10:00:00.
std::optional<DateParts> anyShape(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[Tt ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
      R"( ?([Zz]|[+-]\d{2}(?::?\d{2})?)?)?$)"));
  const auto m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  DateParts p{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
  p.hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  p.minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  p.second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  // Only microseconds are kept; further digits are dropped.
  p.micros = QString(m.captured(7) + QStringLiteral("000000")).left(6).toLongLong();
  const QString zone = m.captured(8);
  p.zoned = !zone.isEmpty();
  if (p.zoned && zone.compare(QStringLiteral("z"), Qt::CaseInsensitive) != 0) {
    // Without the colon, "+03:30" and "+0330" have their digits at the same places. For "+03" the
    // minutes part is empty, which toInt reads as 0.
    const QString digits = QString(zone).remove(QLatin1Char(':'));
    const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
    p.offsetSeconds = sign * (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60);
  }
  return p;
}

}  // namespace

std::optional<DateTime> parseIsoDate(const QString& text) {
  std::optional<DateParts> parts = commonShape(text);
  if (!parts) parts = anyShape(text);
  if (!parts) return std::nullopt;
  const DateParts& p = *parts;
  const QDate date(p.year, p.month, p.day);
  const QTime time(p.hour, p.minute, p.second);
  // The readers check only for digits, so this is where February 30, hour 24 or second 60 is
  // refused.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  if (!p.zoned) {
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    return DateTime{local.toMSecsSinceEpoch() * 1000 + p.micros, false};
  }
  const QDateTime utc(date, time, Qt::UTC);
  // The fields were taken as UTC, so the offset is subtracted to reach the true instant: 10:30 at
  // "+03:00" becomes 07:30 UTC.
  return DateTime{(utc.toMSecsSinceEpoch() - qint64(p.offsetSeconds) * 1000) * 1000 + p.micros, true};
}

QString formatIsoDate(const DateTime& value) {
  // Flooring keeps the rest within 0..999 before 1970 too: -1 microsecond gives ms -1 and 999
  // extra, written as "59.999999".
  const qint64 ms = floorDiv(value.microsecondsSinceEpoch, 1000);
  const qint64 extraMicros = value.microsecondsSinceEpoch - ms * 1000;
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, value.isUtc ? Qt::UTC : Qt::LocalTime);
  QString out = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Padded to three digits because it continues the milliseconds: 5 extra after ".123" must read
  // ".123005", not ".1235".
  if (extraMicros != 0) out += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
  if (value.isUtc) out += QLatin1Char('Z');
  return out;
}

QDateTime toQDateTime(const DateTime& value) {
  return QDateTime::fromMSecsSinceEpoch(value.millisecondsSinceEpoch(),
                                        value.isUtc ? Qt::UTC : Qt::LocalTime);
}

DateTime fromQDateTime(const QDateTime& value) {
  // Only a time kept as Qt::UTC is marked UTC. One with a fixed offset or a named zone keeps its
  // instant but is marked local.
  return DateTime{value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC};
}

}  // namespace ovk::json
