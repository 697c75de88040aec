#pragma once

// The second education track of the demo: an 8-4-4 secondary certification
// ("SECONDARY_844") whose programmes are chosen through the levels Form 1 to
// Form 4, each level with its own programme, units, topics, lessons and
// prices.

namespace ovk::dev {

class DemoModel;

void addSecondaryCatalogue(DemoModel& model);

// The demo run's mobile money: pending for about three status checks, so the
// confirming row can be seen.
void usePaymentDemoPace(DemoModel& model);

}  // namespace ovk::dev
