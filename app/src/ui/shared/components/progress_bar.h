#pragma once

#include <QColor>
#include <QWidget>

namespace ovk {

// A determinate linear bar `height` pixels high: the first `value` of its
// width in `color`, the rest in `backgroundColor`. No rounding and no label.
// Values below 0 (and a value that is not a number) draw an empty bar,
// values above 1 a full one.
class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  ProgressBar(QColor backgroundColor, QColor color, double value, int height, QWidget* parent = nullptr);

  void setValue(double value);
  double value() const { return _value; }

  // How many of `width` pixels the filled part takes for `value`.
  static int filledWidth(double value, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _background;
  QColor _color;
  double _value;
};

}  // namespace ovk
