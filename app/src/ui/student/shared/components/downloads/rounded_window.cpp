/*
 * Clips a window to a rounded rectangle through an event filter that works out the mask again on
 * each resize; the filter is a child of its window, so nothing else has to hold or delete it.
 */
#include "ui/student/shared/components/downloads/rounded_window.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace ovk {

namespace {

class RoundedShape final : public QObject {
 public:
  RoundedShape(QWidget* window, int radius) : QObject(window), _window(window), _radius(radius) {
    window->installEventFilter(this);
    apply();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _window && event->type() == QEvent::Resize) apply();
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply() {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(_window->rect()), _radius, _radius);
    // QRegion takes whole-pixel points, so the path's fractional polygon is rounded here.
    _window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }

  QWidget* _window;
  int _radius;
};

}  // namespace

void keepRoundedShape(QWidget* window, int radius) { new RoundedShape(window, radius); }

}  // namespace ovk
