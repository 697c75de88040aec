/*
 * Draws a three-quarter arc that turns while the widget is shown. The timer runs from showEvent()
 * to hideEvent(), moving the angle and asking for the repaint that hands it to paint().
 */
#include "student/screens/landing/components/progress_ring.h"

#include <QPainter>

namespace ovk::student {

ProgressRing::ProgressRing(QColor color, int diameter, qreal lineWidth, QWidget* parent)
    : QWidget(parent), _color(color), _diameter(diameter), _lineWidth(lineWidth) {
  setFixedSize(diameter, diameter);
  _spin.setInterval(16);
  connect(&_spin, &QTimer::timeout, this, [this] {
    // 30 steps of 12 degrees make a turn, about half a second at 16 ms each.
    _angle = (_angle + 12) % 360;
    update();
  });
}

void ProgressRing::paint(QPainter& painter, const QRectF& box, const QColor& color, qreal lineWidth,
                         int angle) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  const qreal inset = lineWidth / 2;
  // Qt counts sixteenths of a degree counter-clockwise, so the minus sign makes the ring turn
  // clockwise.
  painter.drawArc(box.adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
  painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), _color, _lineWidth, _angle);
}

void ProgressRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _spin.start();
}

void ProgressRing::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _spin.stop();
}

}  // namespace ovk::student
