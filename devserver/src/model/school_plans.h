#pragma once

// The demo school's group plans: "Small" (1-50) and "Medium" (51-200) price
// options, one without a label or range, for the general catalogue and for
// each secondary form; and what a paid group subscription does to the school.

namespace ovk::dev {

class DemoModel;
struct DemoSubscription;

void addSchoolPlans(DemoModel& model);

// A paid group subscription of a school administrator becomes the school's
// current subscription, with a paid billing transaction.
void recordSchoolPayment(DemoModel& model, const DemoSubscription& subscription);

}  // namespace ovk::dev
