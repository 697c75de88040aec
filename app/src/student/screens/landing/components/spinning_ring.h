#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace ovk::student {

// A spinning three-quarter ring: the chooser's loader and the PIN dialog's
// busy button.
class SpinningRing : public QWidget {
  Q_OBJECT

 public:
  SpinningRing(QColor color, int diameter, qreal lineWidth, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {_diameter, _diameter}; }

  // Draws the ring inside `box` turned by `angle` degrees.
  static void paint(QPainter& painter, const QRectF& box, const QColor& color, qreal lineWidth, int angle);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor _color;
  int _diameter;
  qreal _lineWidth;
  int _angle = 0;
  QTimer _spin;
};

}  // namespace ovk::student
