/*
 * Animates an arc with a gap by stepping an angle on a timer, which is stopped while the widget is
 * hidden. paint() takes all it needs as arguments, so others can draw the ring without a widget.
 */
#include "student/screens/landing/components/spinning_ring.h"

#include <QPainter>

namespace ovk::student {

SpinningRing::SpinningRing(QColor color, int diameter, qreal lineWidth, QWidget* parent)
    : QWidget(parent), _color(color), _diameter(diameter), _lineWidth(lineWidth) {
  setFixedSize(diameter, diameter);
  _spin.setInterval(16);
  connect(&_spin, &QTimer::timeout, this, [this] {
    // Wraps from 348 back to 0, so the angle stays below 360.
    _angle = (_angle + 12) % 360;
    update();
  });
}

void SpinningRing::paint(QPainter& painter, const QRectF& box, const QColor& color, qreal lineWidth,
                         int angle) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // The pen is centred on its path; half its width is taken off each side to keep the stroke
  // inside the box.
  const qreal inset = lineWidth / 2;
  painter.drawArc(box.adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
  painter.restore();
}

void SpinningRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), _color, _lineWidth, _angle);
}

void SpinningRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _spin.start();
}

void SpinningRing::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _spin.stop();
}

}  // namespace ovk::student
