/*
 * Adds group-priced payment schedules to the model and books what a subscription to one of them
 * does to a school. Schedules and programmes are linked by id and code through schedulePrograms,
 * and the presence of groupMin marks a schedule as a group plan. Labelling reaches just the
 * schedules already in the model, so the general ones must be there before addSchoolPlans runs.
 */
#include "model/school_plans.h"

#include "demo_model.h"

#include <algorithm>
#include <string>

namespace ovk::dev {

void addSchoolPlans(DemoModel& model) {
  for (auto& p : model.paymentSchedules) {
    if (p.groupMin == 1) p.groupLabel = "Small";
    if (p.groupMin == 51) p.groupLabel = "Medium";
  }
  model.paymentSchedules.push_back({"ps-g-4", "school yearly", "year", 1, 110000, 0, 0});

  for (int form = 1; form <= 4; ++form) {
    const std::string code = "FORM-" + std::to_string(form);
    const std::string prefix = "ps-gf" + std::to_string(form);
    // Form 1 has base 11500: 40250 a term, 28750 a month for the medium group and 281750 a year.
    const double base = 10000.0 + 1500.0 * form;
    model.paymentSchedules.push_back({prefix + "-s-m", "school monthly", "month", 1, base, 1, 50, "Small"});
    model.paymentSchedules.push_back(
        {prefix + "-s-t", "school termly", "month", 4, base * 3.5, 1, 50, "Small"});
    model.paymentSchedules.push_back(
        {prefix + "-m-m", "school monthly", "month", 1, base * 2.5, 51, 200, "Medium"});
    model.paymentSchedules.push_back({prefix + "-any", "school yearly", "year", 1, base * 24.5, 0, 0});
    for (const char* kind : {"-s-m", "-s-t", "-m-m", "-any"}) model.schedulePrograms[prefix + kind] = {code};
  }
}

void recordSchoolPayment(DemoModel& model, const DemoSubscription& s) {
  const auto schedule =
      std::find_if(model.paymentSchedules.begin(), model.paymentSchedules.end(),
                   [&](const DemoPaymentSchedule& p) { return p.id == s.paymentScheduleId; });
  // Tests whether groupMin is set, not its value: the plans with range 0 to 0 pass, while those
  // without a range leave the school unchanged.
  if (schedule == model.paymentSchedules.end() || !schedule->groupMin) return;
  const DemoUser* user = model.userById(s.userId);
  DemoSchool* school = user && user->schoolId ? model.schoolById(*user->schoolId) : nullptr;
  if (!school) return;
  school->subscriptionId = s.id;

  DemoTransaction t;
  t.id = 0;
  // One above the highest id in use, so gaps do no harm; the first transaction gets id 1 and code
  // TX-1001.
  for (const auto& other : model.transactions) t.id = std::max(t.id, other.id);
  ++t.id;
  t.schoolId = school->id;
  t.code = "TX-" + std::to_string(1000 + t.id);
  t.receiptNo = "QK" + std::to_string(t.id) + "PAID";
  t.phoneNo = s.phoneNumber.rfind('+', 0) == 0 ? s.phoneNumber.substr(1) : s.phoneNumber;
  t.paymentMethod = s.paymentMethod;
  t.createdAt = s.createdAt;
  t.amount = s.amount;
  t.subscriptionId = s.id;
  model.transactions.push_back(t);
}

}  // namespace ovk::dev
