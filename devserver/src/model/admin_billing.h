#pragma once

namespace ovk::dev {

class DemoModel;

// The demo school's paid subscription (its administrator's, 20.5 days left)
// and eighteen billing transactions: two pages, one failed, one active.
void addAdminBillingDemo(DemoModel& model);

}  // namespace ovk::dev
