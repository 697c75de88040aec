#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace ovk {

// The ring of a busy button and of a part of a page that is loading.
inline constexpr int kBusyRingSize = 24;
inline constexpr qreal kBusyRingLine = 3;

// The frame interval of the kit's animations that repaint on a timer: the
// turning ring and the loading dots (the ring on a track turns slower).
inline constexpr int kFrameIntervalMs = 16;

// The angle of a turning ring drawn by `owner`: while running it steps on
// each tick and repaints the owner. A member of the owner, so it goes with it.
class RingTurn final {
  Q_DISABLE_COPY_MOVE(RingTurn)

 public:
  explicit RingTurn(QWidget* owner);

  void setRunning(bool running);
  void setInterval(int intervalMs) { _timer.setInterval(intervalMs); }
  int angle() const { return _angle; }

 private:
  QTimer _timer;
  int _angle = 0;
};

// The one spinning ring of both apps: a three-quarter arc in one colour that
// turns while it is shown. On a track (the downloads' and bookmarks' look) it
// is a quarter arc over a faint full circle, turning more slowly, and a known
// share set by `setFraction` fills the circle from the top instead.
class SpinningRing final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SpinningRing)

 public:
  // A ring of `lineWidth` on a square of `size`.
  SpinningRing(QColor color, int size, qreal lineWidth, QWidget* parent = nullptr);
  // A 3 px ring on a track.
  static SpinningRing* onTrack(QRgb color, int size, QWidget* parent = nullptr);

  // Clear space between the widget's edge and the ring's.
  void setMargin(qreal margin);
  // Below 0 the share is unknown and the arc turns; otherwise that share of
  // the circle stands still. Only a ring on a track shows a share.
  void setFraction(double fraction);
  bool hasTrack() const { return _track; }

  // The three-quarter arc inside `box`, turned by `angle` degrees: what a
  // button draws in place of its label while it is busy.
  static void paint(QPainter& painter, const QRectF& box, const QColor& color, qreal lineWidth, int angle);
  // `fraction` (clamped to 0..1) of `circle` from the top, clockwise, in the
  // painter's pen: the standing share of every progress ring.
  static void paintShare(QPainter& painter, const QRectF& circle, double fraction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void syncTurning();

  QColor _color;
  qreal _lineWidth;
  qreal _margin = 0;
  bool _track = false;
  double _fraction = -1;
  RingTurn _turn;
};

}  // namespace ovk
