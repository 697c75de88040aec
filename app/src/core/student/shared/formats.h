#pragma once

// The texts of the bookmarks and history pages. The two pages show dates
// by different rules, so each rule has its own name here.

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace ovk::student::formats {

// "Mar 5, 2025" of the date as the server gave it (a UTC time stays on its
// UTC day), never moved into local time.
QString bookmarkDate(const json::DateTime& date);
// "Mar 5, 2025 · 3:07 PM" in local time; "—" when absent.
QString historyDate(const std::optional<json::DateTime>& date);
// "45s", "1m 1s", "1h 59m" (seconds dropped from an hour on); "—" when
// absent or not above 0.
QString timeSpent(std::optional<qint64> seconds);
// A lesson's percent within 0..100: the given one, else 100 when completed
// and 0 when not. A value that is not finite counts as absent.
double lessonPercent(std::optional<double> percent, bool completed);
// The percent rounded to a whole number, "38" for 37.5.
QString roundedPercent(double percent);

}  // namespace ovk::student::formats
