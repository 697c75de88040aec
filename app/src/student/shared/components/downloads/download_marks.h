#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace ovk {

// A progress ring: a faint full circle under the filled arc, or a turning
// arc while the fraction is unknown (below 0).
class ProgressRing final : public QWidget {
 public:
  ProgressRing(int size, QRgb color, QWidget* parent = nullptr);
  void setFraction(double fraction);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRgb _color;
  double _fraction = -1;
  int _angle = 0;
  QTimer _spin;
};

}  // namespace ovk
