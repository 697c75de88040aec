/*
 * Turns a fixed table of earlier subscriptions into DemoSubscription records for one demo user.
 * The table holds ages and lengths in days instead of dates, and the loop asks the caller's
 * daysFromNow for each date text, so the history moves along with the clock behind it. States are
 * copied as written, not worked out from the dates.
 */
#include "model/billing_history_demo.h"

namespace ovk::dev {

std::vector<DemoSubscription> billingHistoryDemo(const std::function<std::string(int)>& daysFromNow) {
  struct Row {
    const char* id;
    const char* qualification;
    const char* plan;
    double amount;
    const char* state;
    int createdDaysAgo;  // 0: no creation date
    int lengthDays;
  };
  static const Row rows[] = {
      {"3f9a2c71-5b8e-4d10-9e27-aa01c0de0003", "pq-4", "monthly", 1500, "pending", 1, 30},
      {"7c41e0b2-9d3f-4a66-8b15-aa01c0de0004", "pq-1", "termly", 5000, "cancelled", 40, 120},
      {"b2e8d5a4-1c7f-4e93-a6d0-aa01c0de0005", "pq-4", "monthly", 1500, "expired", 64, 30},
      {"e5d1f3c9-8a2b-4c07-91ef-aa01c0de0006", "pq-1", "monthly", 1500, "expired", 96, 30},
      {"0a6c9b83-4e1d-4f2a-bb58-aa01c0de0007", "pq-1", "", 1500, "suspended", 130, 30},
      {"91d7a2e6-3b5c-4a8f-8c04-aa01c0de0008", "pq-4", "termly", 5000, "expired", 190, 120},
      {"c8b3e1f0-6d2a-4b79-a3c5-aa01c0de0009", "pq-1", "termly", 5000, "expired", 260, 120},
      {"4e2f7d95-0c8b-4d31-9a6e-aa01c0de0010", "pq-4", "monthly", 1500, "failed", 300, 30},
      {"d3a9c6b1-7f4e-4e05-b812-aa01c0de0011", "pq-1", "monthly", 1500, "expired", 0, 30},
      {"6b1e8f27-2a9d-4c63-8f4b-aa01c0de0012", "pq-4", "monthly", 1500, "expired", 420, 30},
      {"f0c5a3d8-9e1b-4a27-b6f9-aa01c0de0013", "pq-1", "termly", 5000, "expired", 500, 120},
      {"28d4b9e3-5c6a-4f10-a7d2-aa01c0de0014", "pq-4", "termly", 5000, "cancelled", 610, 120},
      {"a7f2c0e4-8b3d-4e59-9c1a-aa01c0de0015", "pq-1", "monthly", 1500, "expired", 700, 30},
  };
  std::vector<DemoSubscription> out;
  for (const Row& r : rows) {
    DemoSubscription s;
    s.id = r.id;
    // The first eight characters are the id's part before its first dash, giving
    // "3f9a2c71-monthly". An empty plan gives "0a6c9b83" alone, without a trailing dash.
    s.slug = std::string(r.id).substr(0, 8) + (*r.plan ? std::string("-") + r.plan : std::string());
    s.userId = 1;
    s.profileQualificationId = std::string(r.qualification);
    s.paymentMethod = "mpesa";
    // Anything but "termly" falls to "ps-1", the row without a plan included.
    s.paymentScheduleId = std::string(r.plan) == "termly" ? "ps-2" : "ps-1";
    s.phoneNumber = "+254700000001";
    s.plan = r.plan;
    s.amount = r.amount;
    s.state = r.state;
    s.createdAt = r.createdDaysAgo ? daysFromNow(-r.createdDaysAgo) : std::string();
    // Counted from the creation day: a row 64 days old and 30 long ended 34 days ago. Without a
    // creation date the end is set to 340 days ago, between the ends of its neighbours at 270 and
    // 390.
    s.endDate = r.createdDaysAgo ? daysFromNow(r.lengthDays - r.createdDaysAgo) : daysFromNow(-340);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace ovk::dev
