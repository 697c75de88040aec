#pragma once

#include <QString>

namespace ovk {

// The variable that turns the report on; the start-up benchmark sets it.
inline constexpr char kReportFirstFrameVariable[] = "OVK_REPORT_FIRST_FRAME";

// When the variable is set, prints "first-frame <name>" on stderr once the
// widget named `name` (or one inside it) has been painted and its frame
// handed to the window system; the process stays quiet otherwise.
void reportFirstFrameOf(const QString& name);

}  // namespace ovk
