#pragma once

// ISO-8601 texts of the back end and the one date-time value shared with the
// box store.

#include <vorn/date_time.h>

#include <QDateTime>
#include <QString>

#include <optional>

namespace ovk::json {

using DateTime = vorn::DateTime;

// "2024-05-01T10:30:00Z", "2024-05-01 10:30:00.123456", "2024-05-01": a
// trailing "Z" or an offset makes a UTC time, none a local time. Nothing when
// the text is no such date.
std::optional<DateTime> parseIsoDate(const QString& text);

// "2024-05-01T10:30:00.000" with "Z" for a UTC time; microseconds appear only
// when there are any.
QString formatIsoDate(const DateTime& value);

QDateTime toQDateTime(const DateTime& value);
DateTime fromQDateTime(const QDateTime& value);

}  // namespace ovk::json
