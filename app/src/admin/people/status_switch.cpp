/*
 * Paints an on/off switch into table cells and turns clicks and keys on it into the toggled
 * signal. Painting and hit testing share switchRect, so the switch reacts exactly where it is
 * drawn. The state is read from the model's two roles each time, and the delegate never writes it:
 * whoever receives toggled has to update the model.
 */
#include "admin/people/status_switch.h"

#include "shared/components/style/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ovk::admin {

StatusSwitchDelegate::StatusSwitchDelegate(int onRole, int enabledRole, QObject* parent)
    : QStyledItemDelegate(parent), _onRole(onRole), _enabledRole(enabledRole) {}

// A cell 50 high gets the 52 by 30 switch 10 below its top, since (50 - 30) / 2 = 10.
QRect StatusSwitchDelegate::switchRect(const QRect& cell) {
  return QRect(QPoint(cell.left() + 4, cell.top() + (cell.height() - kSize.height()) / 2), kSize);
}

void StatusSwitchDelegate::paintSwitch(QPainter& p, const QRect& area, bool on, bool enabled,
                                       qreal devicePixelRatio) {
  // Save and restore keep the shifted origin and the opacity from reaching whatever is painted
  // next.
  p.save();
  p.translate(area.topLeft());
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(QPointF(0, 0), QSizeF(area.size()));
  const QRectF track = box.adjusted(2, 5, -2, -5);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::color(on ? theme::kNavy : theme::kTrackGrey));
  if (!enabled) p.setOpacity(0.6);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  // At 52 by 30 the thumb is 26 wide and starts at x 25 when on or 1 when off; its icon is 16
  // wide.
  const qreal d = box.height() - 4;
  const QRectF thumb(on ? box.width() - d - 1 : 1, 2, d, d);
  p.setBrush(theme::color(theme::kWhite));
  p.setPen(QPen(theme::color(theme::kBorderGrey), 1));
  p.drawEllipse(thumb);
  p.drawPixmap(thumb.adjusted(5, 5, -5, -5).toRect(),
               theme::iconPixmap(on ? QStringLiteral("check") : QStringLiteral("close"),
                                 theme::color(on ? theme::kNavy : theme::kWindowGrey),
                                 static_cast<int>(d - 10), devicePixelRatio));
  p.restore();
}

void StatusSwitchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The cell's own background and focus frame, without a text.
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // Must follow initStyleOption, which fills in the text from the model.
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : nullptr;
  if (style) style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  paintSwitch(*painter, switchRect(option.rect), index.data(_onRole).toBool(),
              index.data(_enabledRole).toBool(), widget ? widget->devicePixelRatioF() : 1.0);
}

QSize StatusSwitchDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // Gives 60 by 30, leaving the margin of 4 on both sides.
  return kSize + QSize(8, 0);
}

bool StatusSwitchDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
  const bool enabled = index.data(_enabledRole).toBool();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it counts as a press and quick
    // clicks each toggle.
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !switchRect(option.rect).contains(mouse->position().toPoint()))
        return false;
      _pressed = index;
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A click as a button takes one: pressed and released on the switch.
      const bool click = mouse->button() == Qt::LeftButton && _pressed == index &&
                         switchRect(option.rect).contains(mouse->position().toPoint());
      // Forgotten on any release, so a press cannot pair with a later one.
      _pressed = QPersistentModelIndex();
      if (!click) return false;
      // A disabled switch still consumes the click but emits nothing.
      if (enabled) Q_EMIT toggled(index);
      return true;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
      if (enabled) Q_EMIT toggled(index);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ovk::admin
