/*
 * Paints an on/off switch inside a table cell and tells the base delegate where it lies and
 * whether it takes a click. Painting, hit area and size hint all build on kSize, and both states
 * are read from the model through the two roles given at construction. No state is kept here, so a
 * switch changes its look only when the model's data does.
 */
#include "ui/admin/people/status_switch.h"

#include "ui/shared/components/style/theme.h"

#include <QPainter>

namespace ovk::admin {

StatusSwitchDelegate::StatusSwitchDelegate(int onRole, int enabledRole, QObject* parent)
    : CellButtonDelegate(parent), _onRole(onRole), _enabledRole(enabledRole) {}

QRect StatusSwitchDelegate::switchRect(const QRect& cell) {
  // In a cell 40 high the switch, 30 high, starts 5 below the top.
  return QRect(QPoint(cell.left() + 4, cell.top() + (cell.height() - kSize.height()) / 2), kSize);
}

void StatusSwitchDelegate::paintSwitch(QPainter& p, const QRect& area, bool on, bool enabled,
                                       qreal devicePixelRatio) {
  p.save();
  p.translate(area.topLeft());
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(QPointF(0, 0), QSizeF(area.size()));
  // For the 52 by 30 area this leaves a track of 48 by 20, whose ends are rounded by 10.
  const QRectF track = box.adjusted(2, 5, -2, -5);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::color(on ? theme::kNavy : theme::kTrackGrey));
  // The opacity holds for everything drawn after it, thumb and icon included, until restore().
  if (!enabled) p.setOpacity(0.6);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const qreal d = box.height() - 4;
  // The thumb is 26 wide, so its left edge is at 52 - 26 - 1 = 25 when on and at 1 when off.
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
  paintCell(painter, option, index);
  const QWidget* widget = option.widget;
  paintSwitch(*painter, switchRect(option.rect), index.data(_onRole).toBool(),
              index.data(_enabledRole).toBool(), widget ? widget->devicePixelRatioF() : 1.0);
}

QSize StatusSwitchDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The extra 8 is switchRect's margin of 4, once on each side.
  return kSize + QSize(8, 0);
}

}  // namespace ovk::admin
