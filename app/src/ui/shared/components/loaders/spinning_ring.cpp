/*
 * Draws a loading ring as an arc whose angle a timer moves on. RingTurn holds the timer and the
 * angle and asks its owner to repaint on each tick; SpinningRing reads the angle when it paints.
 * The timer runs only while the ring is visible and its share is unknown, so showing, hiding and
 * setFraction each settle it anew.
 */
#include "ui/shared/components/loaders/spinning_ring.h"

#include "ui/shared/components/style/theme.h"

#include <QPainter>

#include <algorithm>

namespace ovk {
namespace {

constexpr int kStep = 12;         // degrees a tick
constexpr int kTrackTickMs = 40;  // the ring on a track turns at less than half the pace
constexpr qreal kTrackLine = 3;

}  // namespace

RingTurn::RingTurn(QWidget* owner) {
  _timer.setInterval(kFrameIntervalMs);
  QObject::connect(&_timer, &QTimer::timeout, owner, [this, owner] {
    // Wraps after 30 steps of 12 degrees: a full turn takes 480 ms at 16 ms a tick and 1200 ms at
    // the track's 40.
    _angle = (_angle + kStep) % 360;
    owner->update();
  });
}

void RingTurn::setRunning(bool running) {
  if (running)
    _timer.start();
  else
    _timer.stop();
}

SpinningRing::SpinningRing(QColor color, int size, qreal lineWidth, QWidget* parent)
    : QWidget(parent), _color(std::move(color)), _lineWidth(lineWidth), _turn(this) {
  setFixedSize(size, size);
}

SpinningRing* SpinningRing::onTrack(QRgb color, int size, QWidget* parent) {
  auto* ring = new SpinningRing(theme::color(color), size, kTrackLine, parent);
  ring->_track = true;
  ring->_turn.setInterval(kTrackTickMs);
  return ring;
}

void SpinningRing::setMargin(qreal margin) {
  _margin = margin;
  update();
}

void SpinningRing::setFraction(double fraction) {
  _fraction = fraction;
  syncTurning();
  update();
}

void SpinningRing::syncTurning() { _turn.setRunning(isVisible() && _fraction < 0); }

void SpinningRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  syncTurning();
}

void SpinningRing::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Stopped outright, not through syncTurning: minimising the window also sends a hide event, yet
  // isVisible stays true then.
  _turn.setRunning(false);
}

void SpinningRing::paint(QPainter& painter, const QRectF& box, const QColor& color, qreal lineWidth,
                         int angle) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so the arc moves in by half the line (1.5 for a line of 3) to
  // stay inside the box.
  const qreal inset = lineWidth / 2;
  // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock; the minus
  // makes a growing angle turn clockwise.
  painter.drawArc(box.adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
  painter.restore();
}

void SpinningRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF box = QRectF(rect()).adjusted(_margin, _margin, -_margin, -_margin);
  if (!_track) {
    paint(painter, box, _color, _lineWidth, _turn.angle());
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal inset = _lineWidth / 2;
  const QRectF circle = box.adjusted(inset, inset, -inset, -inset);
  painter.setPen(QPen(theme::color(theme::withAlpha(theme::kTrackGrey, 51)), _lineWidth));
  painter.drawEllipse(circle);
  painter.setPen(QPen(_color, _lineWidth, Qt::SolidLine, Qt::RoundCap));
  if (_fraction < 0)
    painter.drawArc(circle, (90 - _turn.angle()) * 16, -90 * 16);
  else
    paintShare(painter, circle, _fraction);
}

void SpinningRing::paintShare(QPainter& painter, const QRectF& circle, double fraction) {
  // A negative span runs clockwise from 90 degrees, the top: 0.25 gives -1440, a quarter of the
  // circle.
  painter.drawArc(circle, 90 * 16, static_cast<int>(-360 * 16 * std::clamp(fraction, 0.0, 1.0)));
}

}  // namespace ovk
