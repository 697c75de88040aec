#include "model/billing.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace ovk::dev {

long long secondsUntil(const std::string& iso) {
  std::tm tm{};
  if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec) != 6)
    return 0;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  return static_cast<long long>(timegm(&tm)) - static_cast<long long>(now);
}

bool isRunning(const DemoSubscription& s) {
  return s.state == "succeeded" && (s.endDate.empty() || secondsUntil(s.endDate) > 0);
}

std::string listedStatus(const DemoSubscription& s) {
  if (s.state != "succeeded") return s.state;
  return isRunning(s) ? "active" : "expired";
}

std::string subscriptionSlug(const std::string& id, const std::string& plan) {
  std::string slug;
  bool gap = false;
  for (const char c : id + "-" + plan) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !slug.empty()) slug += '-';
      slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      gap = false;
    } else {
      gap = true;
    }
  }
  return slug;
}

}  // namespace ovk::dev
