/*
 * Converts between ISO-8601 text, Qt's date type and DateTime, which counts microseconds since the
 * epoch and remembers whether the value is UTC. Parsing matches one pattern, lets Qt check the
 * calendar and clock ranges, then turns the zone into a shift; formatting splits the count back
 * into milliseconds and leftover microseconds.
 */
#include "json/iso_date.h"

#include <QRegularExpression>

namespace ovk::json {

namespace {

// Rounds towards minus infinity, for a positive b. Times before 1970 need this: -1 µs gives (-1 -
// 999) / 1000 = -1 ms with 999 µs left over, where plain division would give 0 and a remainder of
// -1.
qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : (a - (b - 1)) / b; }

}  // namespace

std::optional<DateTime> parseIsoDate(const QString& text) {
  // The zone sits inside the optional time group, so a date alone cannot carry one. Minutes,
  // seconds and fraction each need the part before them.
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[Tt ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
      R"( ?([Zz]|[+-]\d{2}(?::?\d{2})?)?)?$)"));
  const auto m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;

  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return std::nullopt;

  // Only microseconds are kept; further digits are dropped.
  const QString fraction = QString(m.captured(7) + QStringLiteral("000000")).left(6);
  // Padding comes before the cut: ".5" becomes "5000000" and then 500000 µs, while no fraction at
  // all gives 0.
  const qint64 micros = fraction.toLongLong();

  const QString zone = m.captured(8);
  if (zone.isEmpty()) {
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    return DateTime{local.toMSecsSinceEpoch() * 1000 + micros, false};
  }
  qint64 offsetSeconds = 0;
  if (zone.compare(QStringLiteral("z"), Qt::CaseInsensitive) != 0) {
    // Without the colon, "+05:30" and "+0530" read alike: 5 * 3600 + 30 * 60 = 19800 seconds. For
    // "+05" the minutes text is empty and counts as 0.
    const QString digits = QString(zone).remove(QLatin1Char(':'));
    const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
    offsetSeconds = sign * (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60);
  }
  const QDateTime utc(date, time, Qt::UTC);
  // Local time is ahead of UTC by the offset, so it is subtracted: 12:00+05:30 becomes 06:30 UTC.
  // The offset itself is not kept.
  return DateTime{(utc.toMSecsSinceEpoch() - offsetSeconds * 1000) * 1000 + micros, true};
}

QString formatIsoDate(const DateTime& value) {
  const qint64 ms = floorDiv(value.microsecondsSinceEpoch, 1000);
  const qint64 extraMicros = value.microsecondsSinceEpoch - ms * 1000;
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, value.isUtc ? Qt::UTC : Qt::LocalTime);
  QString out = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // The three extra digits follow the three of "zzz", so they must be zero-padded: 1005 µs gives
  // ".001" and then "005".
  if (extraMicros != 0) out += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
  if (value.isUtc) out += QLatin1Char('Z');
  return out;
}

QDateTime toQDateTime(const DateTime& value) {
  return QDateTime::fromMSecsSinceEpoch(value.millisecondsSinceEpoch(),
                                        value.isUtc ? Qt::UTC : Qt::LocalTime);
}

DateTime fromQDateTime(const QDateTime& value) {
  // QDateTime holds whole milliseconds, so the last three digits of the count come out as 0.
  return DateTime{value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC};
}

}  // namespace ovk::json
