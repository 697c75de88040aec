/*
 * Derives a subscription's listed status and slug from its stored fields; an empty end date counts
 * as never expiring.
 */
#include "model/billing.h"

#include "model/demo_time.h"

#include <cctype>

namespace ovk::dev {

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
      // The dash waits for the next letter or digit, so none leads or trails: "a (b)" gives "a-b".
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
