#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace ovk {

// A small indeterminate ring in one colour, turning while it is shown: the
// spinners of pickers, buttons and loading rows.
class Spinner final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(Spinner)

 public:
  Spinner(QColor color, int size, int lineWidth = 2, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor _color;
  int _lineWidth;
  int _angle = 0;
  QTimer _tick;
};

}  // namespace ovk
