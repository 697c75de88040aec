/*
 * Paints a flat bar: the background over the whole widget, then the filled pixels from the left,
 * counted by filledWidth from the current value.
 */
#include "ui/shared/components/progress_bar.h"

#include <QPainter>

#include <cmath>

namespace ovk {

ProgressBar::ProgressBar(QColor backgroundColor, QColor color, double value, int height, QWidget* parent)
    : QWidget(parent), _background(backgroundColor), _color(color), _value(value) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setValue(double value) {
  _value = value;
  update();
}

int ProgressBar::filledWidth(double value, int width) {
  // NaN fails every comparison; it is caught before it reaches lround.
  if (!(value > 0)) return 0;
  if (value >= 1) return width;
  // Rounds to the nearest pixel: 0.5 of 101 is 50.5 and gives 51, while 0.004 of 100 gives 0, an
  // empty bar.
  return static_cast<int>(std::lround(value * width));
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), _background);
  const int filled = filledWidth(_value, width());
  if (filled > 0) painter.fillRect(QRect(0, 0, filled, height()), _color);
}

}  // namespace ovk
