/*
 * Adds a subscription already paid for and a payment history dated relative to now, so the data
 * looks equally fresh on every run. The subscription's id ties the parts together: the school and
 * the newest transaction both carry it.
 */
#include "model/admin_billing.h"

#include "demo_model.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ovk::dev {

namespace {

std::string isoHoursFromNow(double hours) { return isoFromNow(static_cast<long long>(hours * 3600)); }

}  // namespace

void addAdminBillingDemo(DemoModel& model) {
  DemoSubscription s;
  s.id = "sub-s1";
  s.slug = "sub-s1-school-monthly";
  s.userId = 3;
  s.paymentMethod = "mpesa";
  s.paymentScheduleId = "ps-g-1";
  s.phoneNumber = "+254700000003";
  s.plan = "school monthly";
  s.amount = 12000;
  s.state = "succeeded";
  s.createdAt = isoHoursFromNow(-9.5 * 24);
  s.endDate = isoHoursFromNow(20.5 * 24);
  model.subscriptions.push_back(s);
  if (DemoSchool* school = model.schoolById(1)) school->subscriptionId = s.id;

  // Oldest first; the last is the payment of the running subscription.
  for (int i = 1; i <= 18; ++i) {
    DemoTransaction t;
    t.id = i;
    t.schoolId = 1;
    char code[16];
    std::snprintf(code, sizeof code, "TX-%04d", i);
    t.code = code;
    t.planName = i % 3 == 0 ? "" : "School monthly plan";
    char receipt[16];
    std::snprintf(receipt, sizeof receipt, "QK%02dAB34CD", i);
    t.receiptNo = receipt;
    t.phoneNo = "254700000003";
    t.paymentMethod = i % 4 == 0 ? "pesapal" : "mpesa";
    // Steps one week per payment; the extra 0 to 5.2 hours vary the time of day without upsetting
    // the order. For i = 17 that is 16.5 days ago plus 2.6 hours.
    t.createdAt = isoHoursFromNow(-24.0 * (18 - i) * 7 - 9.5 * 24 + (i % 5) * 1.3);
    // 18 is also a multiple of 6, so it is excepted to match the subscription's amount.
    t.amount = i % 6 == 0 && i != 18 ? 60000 : 12000;
    t.success = i != 17;
    if (i == 17) t.receiptNo.clear();
    t.subscriptionId = i == 18 ? s.id : "";
    if (i == 18) t.planName.clear();
    model.transactions.push_back(t);
  }
}

}  // namespace ovk::dev
