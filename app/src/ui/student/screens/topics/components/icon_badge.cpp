/*
 * Paints a disc with an icon in its middle, from values kept since construction. Only the icon can
 * change later, and setIcon then asks for a repaint.
 */
#include "ui/student/screens/topics/components/icon_badge.h"

#include "ui/shared/components/style/theme.h"

#include <QPainter>

namespace ovk::student {

IconBadge::IconBadge(QString icon, QColor iconColor, QColor discColor, int diameter, int iconSize,
                     QWidget* parent)
    : QWidget(parent),
      _icon(std::move(icon)),
      _iconColor(std::move(iconColor)),
      _discColor(std::move(discColor)),
      _iconSize(iconSize) {
  setFixedSize(diameter, diameter);
}

void IconBadge::setIcon(QString icon) {
  _icon = std::move(icon);
  update();
}

void IconBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_discColor);
  painter.drawEllipse(rect());
  const QPixmap glyph = theme::iconPixmap(_icon, _iconColor, _iconSize, devicePixelRatioF());
  // Centred by the logical icon size, because a pixmap's own width counts device pixels: a 24 icon
  // on a 48 disc starts at 12.
  painter.drawPixmap((width() - _iconSize) / 2, (height() - _iconSize) / 2, glyph);
}

}  // namespace ovk::student
