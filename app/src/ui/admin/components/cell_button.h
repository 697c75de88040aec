#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QAbstractItemView;
#include <QtGui/qrgb.h>

namespace ovk::admin {

// A table cell, or a part of it, that takes a click as a button does: pressed
// and released inside it with the left button, or the space key on its cell.
// No widget per row: the view asks the delegate to paint the rows it shows.
class CellButtonDelegate : public QStyledItemDelegate {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CellButtonDelegate)

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Where the button lies in `cell`: the whole cell unless a side says
  // otherwise; an empty rectangle where the row has none.
  virtual QRect buttonRect(const QRect& cell, const QModelIndex& index) const;
  // Whether a click does something now; a press is taken all the same.
  virtual bool takesClick(const QModelIndex&) const { return true; }

 Q_SIGNALS:
  void clicked(const QModelIndex& index);

 protected:
  // Whether the button of `index` is held down now, for its look.
  bool pressed(const QModelIndex& index) const { return _pressed.isValid() && _pressed == index; }
  // The cell's own background and focus frame, without its text.
  void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  void setPressed(const QModelIndex& index, const QStyleOptionViewItem& option);

  QPersistentModelIndex _pressed;
};

// Shows the pointing hand wherever a CellButtonDelegate of `view` has a button.
void pointAtCellButtons(QAbstractItemView* view);

// A cell painted as one icon of the theme over the cell's own background: in
// its middle, or at its left after a margin of 8. The whole cell is the button.
class IconCellDelegate final : public CellButtonDelegate {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(IconCellDelegate)

 public:
  IconCellDelegate(QString icon, QRgb color, int size, Qt::Alignment alignment, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QString _icon;
  QRgb _color;
  int _size;
  Qt::Alignment _alignment;
};

}  // namespace ovk::admin
