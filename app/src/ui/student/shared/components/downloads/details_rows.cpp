#include "ui/student/shared/components/downloads/details_rows.h"

#include "ui/shared/components/style/theme.h"

#include <QEvent>
#include <QFrame>
#include <QScrollBar>

#include <algorithm>

namespace ovk {

namespace {

// The ground under the rows, over the part of the list in view and a little
// beyond, so its rounded ends show where the list's ends do.
class Ground final : public QFrame {
 public:
  Ground(LazyGrid* grid, int radius) : QFrame(grid->viewport()), _grid(grid), _reach(radius + 1) {
    lower();
    grid->viewport()->installEventFilter(this);
    const QScrollBar* bar = grid->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &Ground::place);
    connect(bar, &QScrollBar::rangeChanged, this, &Ground::place);
    place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
  }

 private:
  void place() {
    const QWidget* view = _grid->viewport();
    const QScrollBar* bar = _grid->verticalScrollBar();
    const int top = -std::min(bar->value(), _reach);
    const int bottom = view->height() + std::min(bar->maximum() - bar->value(), _reach);
    setGeometry(0, top, view->width(), bottom - top);
  }

  LazyGrid* _grid;
  int _reach;
};

}  // namespace

LazyGrid* detailsRows(const QString& name, const QString& groundName, QRgb ground, int radius,
                      QWidget* parent) {
  LazyGrid::Shape shape;
  shape.margins = QMargins(0, 4, 0, 4);
  auto* rows = new LazyGrid(std::move(shape), parent);
  rows->setObjectName(name);
  // The rows and their scroll bar look as in any scroll area of the dialogs.
  rows->setStyleSheet(QString());
  rows->viewport()->setAutoFillBackground(false);
  auto* frame = new Ground(rows, radius);
  frame->setObjectName(groundName);
  frame->setStyleSheet(theme::panelSheet(groundName, ground, radius));
  return rows;
}

void fitToRows(LazyGrid* rows, int limit) {
  const int height = rows->heightFor(rows->width(), limit);
  rows->setVerticalScrollBarPolicy(height > limit ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  rows->setFixedHeight(std::min(height, limit));
}

}  // namespace ovk
