#pragma once

#include <cstdint>

namespace vorn {

// A point in time as microseconds since the Unix epoch, in UTC or in local time.
// Shared by the box store and the application's records.
struct DateTime {
  std::int64_t microsecondsSinceEpoch = 0;
  bool isUtc = false;

  static DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool utc = false) {
    return DateTime{ms * 1000, utc};
  }
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t us, bool utc = false) { return DateTime{us, utc}; }

  // Rounded towards negative infinity, so sub-millisecond parts before the epoch
  // still land on the earlier millisecond.
  std::int64_t millisecondsSinceEpoch() const {
    std::int64_t us = microsecondsSinceEpoch;
    return us >= 0 ? us / 1000 : (us - 999) / 1000;
  }

  DateTime toUtc() const { return DateTime{microsecondsSinceEpoch, true}; }
  DateTime toLocal() const { return DateTime{microsecondsSinceEpoch, false}; }

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// A date-time stored without its UTC flag (always local time). Values read from
// files in that older form keep it when written again.
struct DateTimeWithoutTZ {
  std::int64_t microsecondsSinceEpoch = 0;

  std::int64_t millisecondsSinceEpoch() const {
    return DateTime{microsecondsSinceEpoch, false}.millisecondsSinceEpoch();
  }
  DateTime toDateTime() const { return DateTime{microsecondsSinceEpoch, false}; }

  friend bool operator==(const DateTimeWithoutTZ&, const DateTimeWithoutTZ&) = default;
};

}  // namespace vorn
