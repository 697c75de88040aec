#pragma once

#include <QPointer>
#include <QWidget>

namespace ovk {

class AuthHeader;

// The frame of the signed-out pages: the tiled background, the header at the
// top (as wide as the window less 40, 120 tall, 10 pixels from the top) and
// the routed page, full width, starting 70 pixels down and running to the
// bottom edge, drawn over the header where the two overlap.
class Authenticate : public QWidget {
  Q_OBJECT

 public:
  explicit Authenticate(QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return _child; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  AuthHeader* _header;
  QPointer<QWidget> _child;
};

}  // namespace ovk
