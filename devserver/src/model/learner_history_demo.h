#pragma once

#include "demo_model.h"

namespace ovk::dev {

// The demo run's bookmarks and lesson history for the demo family's and the
// school's profiles: a dozen history rows for Amani (completed and in
// progress, one lesson twice, one row without start date or time spent)
// and a few for the others, dated in the last weeks. Tests keep the plain
// demo model; the demo executable adds this.
void addLearnerHistoryDemo(DemoModel& model);

}  // namespace ovk::dev
