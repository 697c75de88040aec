/*
 * Reads the system clock and converts between epoch seconds and UTC text. The two conversions undo
 * each other to the second, and the helpers relative to now are built on them.
 */
#include "model/demo_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ovk::dev {

long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string isoTime(long long seconds, std::optional<long long> microseconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string out = text;
  if (microseconds) {
    // Padded to six digits, so 42 becomes ".000042" and not a larger fraction.
    std::snprintf(text, sizeof text, ".%06lld", *microseconds);
    out += text;
  }
  return out + "Z";
}

std::optional<long long> isoTimeSeconds(const std::string& iso) {
  std::tm utc{};
  if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                  &utc.tm_min, &utc.tm_sec) != 6)
    return std::nullopt;
  // tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. timegm reads the
  // fields as UTC, where mktime would apply the local zone.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  return static_cast<long long>(timegm(&utc));
}

std::string isoFromNow(long long seconds) { return isoTime(nowSeconds() + seconds); }

long long secondsUntil(const std::string& iso) {
  const auto seconds = isoTimeSeconds(iso);
  return seconds ? *seconds - nowSeconds() : 0;
}

}  // namespace ovk::dev
