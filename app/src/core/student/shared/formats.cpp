/*
 * Turns dates, durations and progress values into display texts, with a fixed US English locale
 * for the dates so that the system's language does not change them. The functions keep no state
 * apart from that shared locale object.
 */
#include "core/student/shared/formats.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ovk::student::formats {

namespace {

const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

QString dayText(const QDate& day) { return english().toString(day, QStringLiteral("MMM d, yyyy")); }

}  // namespace

// Without toLocalTime(), unlike historyDate, so the day does not depend on the reader's time zone.
QString bookmarkDate(const json::DateTime& date) { return dayText(json::toQDateTime(date).date()); }

QString historyDate(const std::optional<json::DateTime>& date) {
  if (!date) return QStringLiteral("—");
  const QDateTime local = json::toQDateTime(*date).toLocalTime();
  return dayText(local.date()) + QStringLiteral(" · ") +
         english().toString(local.time(), QStringLiteral("h:mm AP"));
}

QString timeSpent(std::optional<qint64> seconds) {
  if (!seconds || *seconds <= 0) return QStringLiteral("—");
  const qint64 s = *seconds;
  if (s < 60) return QString::number(s) + u's';
  if (s < 3600) {
    const QString minutes = QString::number(s / 60) + u'm';
    return s % 60 == 0 ? minutes : minutes + u' ' + QString::number(s % 60) + u's';
  }
  const QString hours = QString::number(s / 3600) + u'h';
  // Whole minutes left after the hours: 3661 s leaves 61 s and gives "1h 1m", while 3659 s leaves
  // 59 s and gives just "1h".
  const qint64 minutes = s % 3600 / 60;
  return minutes == 0 ? hours : hours + u' ' + QString::number(minutes) + u'm';
}

double lessonPercent(std::optional<double> percent, bool completed) {
  // Tested before the clamp, which would let NaN through.
  if (!percent || !std::isfinite(*percent)) return completed ? 100.0 : 0.0;
  return std::clamp(*percent, 0.0, 100.0);
}

// lround rounds halves away from zero.
QString roundedPercent(double percent) { return QString::number(std::lround(percent)); }

}  // namespace ovk::student::formats
