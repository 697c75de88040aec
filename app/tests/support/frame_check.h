#pragma once

// A check that a dialog or a popup stands apart from the white page under
// it: its window is cut to rounded corners and its edges draw a frame that
// is not white.

#include <QString>

class QWidget;

namespace ovk::test {

// Empty when `window` is framed so; else what is missing.
[[nodiscard]] QString frameProblem(QWidget* window);

}  // namespace ovk::test
