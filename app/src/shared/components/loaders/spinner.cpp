/*
 * Turns a three-quarter arc with a timer that runs only between show and hide events.
 */
#include "shared/components/loaders/spinner.h"

#include <QPainter>

namespace ovk {

Spinner::Spinner(QColor color, int size, int lineWidth, QWidget* parent)
    : QWidget(parent), _color(std::move(color)), _lineWidth(lineWidth) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  _tick.setInterval(16);
  connect(&_tick, &QTimer::timeout, this, [this] {
    // A full turn takes 30 ticks of 16 ms, about half a second.
    _angle = (_angle + 12) % 360;
    update();
  });
}

void Spinner::showEvent(QShowEvent*) { _tick.start(); }
void Spinner::hideEvent(QHideEvent*) { _tick.stop(); }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen straddles the arc, so width 2 needs 1 plus a half-pixel margin: 1.5.
  const qreal inset = _lineWidth / 2.0 + 0.5;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  painter.setPen(QPen(_color, _lineWidth, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree, and a negative start turns the ring clockwise.
  painter.drawArc(ring, -_angle * 16, 270 * 16);
}

}  // namespace ovk
