#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;

namespace ovk {

// Where a box goes over an area: centred across; down the area centred the
// first time (no `top` yet), after that at `top` below the area's top edge,
// so a box that grows or shrinks keeps its controls under the pointer. It
// moves only as far as it must to stay inside the area (clear of its edges by
// a small gap where there is room), and then stays there; a box taller than
// the area starts at the area's top.
[[nodiscard]] QRect heldPlace(QSize box, const QRect& area, std::optional<int> top);

// Keeps `box` placed by heldPlace over `area` while either changes: the box
// grows or shrinks with its content, the area is resized or moved. A window
// (a dialog) is placed over the area's window on the screen; a child over
// its parent, which must not lay it out, and is sized here to its content.
class HeldPlacement final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HeldPlacement)

 public:
  HeldPlacement(QWidget* box, QWidget* area);
  // Places the box now, centred down the area when it has no place yet.
  void place();
  // How far down the box may reach without moving, in its parent's
  // coordinates (the screen's for a window): the area's bottom, clear of
  // its edge.
  [[nodiscard]] int floor() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect areaRect() const;
  void fitChild();

  QWidget* _box;
  QPointer<QWidget> _area;
  std::optional<int> _top;
  bool _placing = false;
};

}  // namespace ovk
