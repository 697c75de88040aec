#pragma once

#include <QPixmap>
#include <QWidget>

namespace ovk {

// The ground of every student page: white with the "ovkbg.svg" pattern
// repeated over it at `opacity`. Put the page's content inside it.
class TiledBackground : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kPageOpacity = 0.4;
  // The lighter ground of the pages that hold cards or panels.
  static constexpr double kLightOpacity = 0.35;

  explicit TiledBackground(double opacity = kPageOpacity, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _opacity;
  QPixmap _tile;
};

}  // namespace ovk
