/*
 * Lets painted table cells act as buttons with no widgets of their own. The view hands its events
 * to editorEvent(), which tests them against buttonRect(), remembers the held cell in _pressed and
 * emits clicked(). The pointer shape is chosen from the same buttonRect(), so an override moves
 * the click area and the hand together. Subclasses paint the cell, using paintCell() for the
 * ground beneath their own drawing.
 */
#include "ui/admin/components/cell_button.h"

#include "ui/shared/components/style/theme.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ovk::admin {

QRect CellButtonDelegate::buttonRect(const QRect& cell, const QModelIndex&) const { return cell; }

void CellButtonDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // Works on a copy, so clearing the text leaves the caller's option whole. Without a widget there
  // is no style to ask and nothing is drawn.
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  cell.text.clear();
  if (const QWidget* widget = option.widget)
    widget->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

void CellButtonDelegate::setPressed(const QModelIndex& index, const QStyleOptionViewItem& option) {
  // Kept as a persistent index: it follows its row when rows are inserted or moved, and a model
  // reset makes it invalid, which ends the press.
  _pressed = index;
  // The press shows on the button, and its end on the one pressed before.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) view->viewport()->update();
}

bool CellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  const QRect button = buttonRect(option.rect, index);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click. Without this case its release
    // would find nothing pressed and the second click would be lost.
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position().toPoint())) return false;
      setPressed(index, option);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Worked out before setPressed() clears the held index. Pressing on row 2 and letting go on
      // row 3 is no click, as the indexes differ.
      const bool click =
          mouse->button() == Qt::LeftButton && pressed(index) && button.contains(mouse->position().toPoint());
      setPressed(QModelIndex(), option);
      if (!click) return false;
      if (takesClick(index)) Q_EMIT clicked(index);
      return true;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // A key has no position to test, so an empty rectangle alone tells that the row has no
      // button.
      if (button.isEmpty() || (key != Qt::Key_Space && key != Qt::Key_Select)) return false;
      if (takesClick(index)) Q_EMIT clicked(index);
      return true;
    }
    default:
      return false;
  }
}

namespace {

// Watches the viewport's mouse moves. It is a child of the view and is deleted with it.
class ButtonPointer final : public QObject {
 public:
  explicit ButtonPointer(QAbstractItemView* view) : QObject(view), _view(view) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QModelIndex index = _view->indexAt(at);
      // Null where another kind of delegate draws the cell; the pointer then goes back to normal.
      // Looking it up on each move lets delegates be set after the filter is installed.
      const auto* button = qobject_cast<CellButtonDelegate*>(_view->itemDelegateForIndex(index));
      if (button && button->buttonRect(_view->visualRect(index), index).contains(at))
        _view->viewport()->setCursor(Qt::PointingHandCursor);
      else
        _view->viewport()->unsetCursor();
    } else if (event->type() == QEvent::Leave) {
      _view->viewport()->unsetCursor();
    }
    // The events are only watched, so the view still gets them.
    return false;
  }

 private:
  QAbstractItemView* _view;
};

}  // namespace

void pointAtCellButtons(QAbstractItemView* view) {
  // Without tracking, moves arrive only while a mouse button is down, and hovering would not
  // change the pointer.
  view->setMouseTracking(true);
  view->viewport()->installEventFilter(new ButtonPointer(view));
}

IconCellDelegate::IconCellDelegate(QString icon, QRgb color, int size, Qt::Alignment alignment,
                                   QObject* parent)
    : CellButtonDelegate(parent), _icon(std::move(icon)), _color(color), _size(size), _alignment(alignment) {}

void IconCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  paintCell(painter, option, index);
  // Lets the icon be made for the screen's pixel density; 1.0 stands in when there is no widget to
  // ask.
  const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
  QRect icon(QPoint(0, 0), QSize(_size, _size));
  icon.moveCenter(option.rect.center());
  // Centring has already set the height, so only the horizontal place changes: in a cell whose
  // left edge is at 100 the icon starts at 108.
  if (_alignment & Qt::AlignLeft) icon.moveLeft(option.rect.left() + 8);
  painter->drawPixmap(icon, theme::iconPixmap(_icon, theme::color(_color), _size, ratio));
}

}  // namespace ovk::admin
