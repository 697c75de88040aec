#include "admin/people/status_switch.h"

#include "shared/components/style/theme.h"

#include <QPainter>

namespace ovk::admin {

StatusSwitch::StatusSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void StatusSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = isChecked();
  const QRectF track = QRectF(rect()).adjusted(2, 5, -2, -5);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::color(on ? theme::kNavy : theme::kTrackGrey));
  if (!isEnabled()) p.setOpacity(0.6);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const qreal d = height() - 4;
  const QRectF thumb(on ? width() - d - 1 : 1, 2, d, d);
  p.setBrush(theme::color(theme::kWhite));
  p.setPen(QPen(theme::color(theme::kBorderGrey), 1));
  p.drawEllipse(thumb);
  p.drawPixmap(thumb.adjusted(5, 5, -5, -5).toRect(),
               theme::iconPixmap(on ? QStringLiteral("check") : QStringLiteral("close"),
                                 theme::color(on ? theme::kNavy : theme::kWindowGrey),
                                 static_cast<int>(d - 10), devicePixelRatioF()));
}

}  // namespace ovk::admin
