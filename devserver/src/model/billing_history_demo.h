#pragma once

#include "model/billing.h"

#include <functional>
#include <string>
#include <vector>

namespace ovk::dev {

// The demo family's earlier subscriptions (two years, two profiles), newest
// first: ended paid ones with receipts, and one of every other state, one
// without a plan and one without a creation date. None is "succeeded", so
// the profiles' running subscriptions stay the ones their cards show.
// `daysFromNow` gives the ISO time of now moved by whole days.
std::vector<DemoSubscription> billingHistoryDemo(const std::function<std::string(int)>& daysFromNow);

}  // namespace ovk::dev
