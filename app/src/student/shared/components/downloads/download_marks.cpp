/*
 * Draws a ring that fills clockwise with the given fraction, or turns endlessly while the fraction
 * is negative, with its timer running only while the widget is visible.
 */
#include "student/shared/components/downloads/download_marks.h"

#include "shared/components/style/theme.h"

#include <QPainter>

#include <algorithm>

namespace ovk {

ProgressRing::ProgressRing(int size, QRgb color, QWidget* parent) : QWidget(parent), _color(color) {
  setFixedSize(size, size);
  _spin.setInterval(40);
  connect(&_spin, &QTimer::timeout, this, [this] {
    _angle = (_angle + 12) % 360;
    update();
  });
}

void ProgressRing::setFraction(double fraction) {
  _fraction = fraction;
  if (fraction < 0 && isVisible()) _spin.start();
  if (fraction >= 0) _spin.stop();
  update();
}

void ProgressRing::showEvent(QShowEvent*) {
  if (_fraction < 0) _spin.start();
}

void ProgressRing::hideEvent(QHideEvent*) { _spin.stop(); }

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half the pen width of 3, so the stroke is not cut off at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  p.setPen(QPen(theme::color(theme::withAlpha(theme::kTrackGrey, 51)), 3));
  p.drawEllipse(box);
  p.setPen(QPen(theme::color(_color), 3, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock: 90 * 16 is the
  // top, and 0.25 spans -1440, a clockwise quarter.
  if (_fraction < 0)
    p.drawArc(box, (90 - _angle) * 16, -90 * 16);
  else
    p.drawArc(box, 90 * 16, static_cast<int>(-360 * 16 * std::clamp(_fraction, 0.0, 1.0)));
}

}  // namespace ovk
