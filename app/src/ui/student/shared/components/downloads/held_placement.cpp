/*
 * Computes where a box belongs over an area and moves it there as either one changes.
 * HeldPlacement filters the events of both widgets, and place passes the last offset back into
 * heldPlace, which is how the box keeps its position.
 */
#include "ui/student/shared/components/downloads/held_placement.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace ovk {

namespace {

constexpr int kEdgeGap = 16;

}  // namespace

QRect heldPlace(QSize box, const QRect& area, std::optional<int> top) {
  const int x = std::max(area.x(), area.x() + (area.width() - box.width()) / 2);
  // Clear of the area's edges where the box leaves room for it.
  const int gap = box.height() + 2 * kEdgeGap <= area.height() ? kEdgeGap : 0;
  int y = top ? area.y() + *top : area.y() + (area.height() - box.height()) / 2;
  // The bottom limit comes first and the top limit last, so the top wins when both cannot hold. In
  // an area 600 high at y 0, a box of 200 is centred at 200; grown to 450 it is pushed up to 600 -
  // 16 - 450 = 134.
  y = std::min(y, area.y() + area.height() - gap - box.height());
  y = std::max(y, area.y() + gap);
  return {QPoint(x, y), box};
}

HeldPlacement::HeldPlacement(QWidget* box, QWidget* area) : QObject(box), _box(box), _area(area) {
  box->installEventFilter(this);
  if (area) area->installEventFilter(this);
}

QRect HeldPlacement::areaRect() const {
  if (!_area) return {};
  if (_box->isWindow()) return {_area->mapToGlobal(QPoint(0, 0)), _area->size()};
  return _area->rect();
}

void HeldPlacement::fitChild() {
  const int width = _box->width() > 0 ? _box->width() : _box->sizeHint().width();
  const int height = _box->hasHeightForWidth() ? _box->heightForWidth(width) : _box->sizeHint().height();
  _box->resize(width, std::max(height, _box->minimumHeight()));
}

int HeldPlacement::floor() const {
  const QRect area = areaRect();
  return area.y() + area.height() - kEdgeGap;
}

void HeldPlacement::place() {
  if (!_area || _placing) return;
  // Resizing or moving the box sends events back through the filter, and this flag stops them from
  // starting a second placement.
  _placing = true;
  if (!_box->isWindow()) fitChild();
  const QRect area = areaRect();
  const QRect at = heldPlace(_box->size(), area, _top);
  // Where the edges pushed it, it stays: shrinking back does not move it again.
  _top = at.y() - area.y();
  if (_box->pos() != at.topLeft()) _box->move(at.topLeft());
  _placing = false;
}

bool HeldPlacement::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == _box) {
    // A layout request matters for a child alone, since place sizes a child to its content but
    // leaves a window's size as it is.
    if (type == QEvent::Show || type == QEvent::Resize ||
        (type == QEvent::LayoutRequest && !_box->isWindow()))
      place();
  } else if (watched == _area) {
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) place();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ovk
