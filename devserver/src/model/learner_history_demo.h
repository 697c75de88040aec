#pragma once

#include "demo_model.h"

namespace ovk::dev {

// The demo run's bookmarks and lesson history over the demo curriculum (add
// that first) for the family's and the school's profiles: with the rows the
// model holds, a dozen history rows for Amani (completed and in progress,
// one lesson twice, one row without start date or time spent) and a few for
// the others, dated in the last weeks. The rows held before stay the newest,
// so the last activity does not change. Tests keep the plain demo model;
// the demo executable adds this.
void addLearnerHistoryDemo(DemoModel& model);

}  // namespace ovk::dev
