#pragma once

class QWidget;

namespace ovk {

// Clips a frameless window to a rectangle with rounded corners of `radius`,
// as it is resized. Its translucent corners would show black on a desktop
// that does not blend windows; outside the shape nothing is drawn at all.
void keepRoundedShape(QWidget* window, int radius);

}  // namespace ovk
