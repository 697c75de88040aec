#pragma once

// Form 2's small-school monthly plan and its scope from the demo, as the
// school plan chooser hands them on to the checkout.

#include "core/admin/flows/school_plan_choice.h"
#include "core/models/subscription_api_records.h"

namespace ovk::test {

inline GroupPriceOption formTwoSmall() {
  GroupPriceOption o;
  o.scheduleId = QStringLiteral("ps-gf2-s-m");
  o.label = QStringLiteral("Small");
  o.min = 1;
  o.max = 50;
  o.price = 13000;
  return o;
}

inline admin::PickedScope formTwoScope() {
  admin::PickedScope s;
  s.trackCode = QStringLiteral("844");
  s.certificationCode = QStringLiteral("SECONDARY_844");
  s.programCode = QStringLiteral("FORM-2");
  s.levelCode = QStringLiteral("F2");
  s.levelId = QStringLiteral("12");
  return s;
}

}  // namespace ovk::test
