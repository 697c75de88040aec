#include "ui/shared/components/buttons/busy_button.h"

#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ovk {
namespace {

constexpr int kRingGap = 10;
constexpr int kIconGap = 6;

}  // namespace

BusyButton::BusyButton(Look look, QWidget* parent) : QAbstractButton(parent), _look(std::move(look)) {
  setFont(theme::textFont(_look.fontSize, _look.weight));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(_look.height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setText(_look.label);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (_loading || _disabled) return;
    Q_EMIT triggered();
  });
}

void BusyButton::setLoading(bool loading) {
  if (_loading == loading) return;
  _loading = loading;
  _turn.setRunning(loading);
  update();
}

void BusyButton::setDimmed(bool dimmed) {
  if (_dimmed == dimmed) return;
  _dimmed = dimmed;
  setCursor(dimmed ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void BusyButton::setLeadingIcon(const QString& icon, int size) {
  _look.icon = icon;
  _look.iconSize = size;
  update();
}

void BusyButton::setRingInPlace(int size) {
  _look.ringInPlace = size;
  updateGeometry();
  update();
}

void BusyButton::setLabel(const QString& label) {
  _look.label = label;
  setText(label);
  updateGeometry();
  update();
}

QSize BusyButton::sizeHint() const {
  const int text = QFontMetrics(font()).horizontalAdvance(_look.label);
  const int ringBeside = _look.ringInPlace > 0 ? 0 : kBusyRingSize + kRingGap;
  return {text + 2 * _look.padding + ringBeside, _look.height};
}

QSize BusyButton::minimumSizeHint() const {
  return {QFontMetrics(font()).horizontalAdvance(_look.label) + 24, _look.height};
}

void BusyButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (_dimmed) painter.setOpacity(theme::kInertOpacity);
  const qreal inset = _look.borderWidth / 2.0;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPainterPath path;
  path.addRoundedRect(box, _look.radius, _look.radius);
  // The same fill in every state unless the look greys a disabled button:
  // busy shows only in the ring.
  const bool greyed = !isEnabled() && !_loading;
  const QColor fill = greyed && _look.disabledFill.isValid() ? _look.disabledFill : _look.fill;
  const QColor content = greyed && _look.disabledContent.isValid() ? _look.disabledContent : _look.content;
  if (fill.alpha() > 0) painter.fillPath(path, fill);
  if (isDown() && !_loading && !_disabled && _look.press.alpha() > 0) painter.fillPath(path, _look.press);
  if (_look.borderWidth > 0) {
    painter.setPen(QPen(_look.border, _look.borderWidth));
    painter.drawPath(path);
  }

  if (_loading && _look.ringInPlace > 0) {
    const qreal ring = _look.ringInPlace;
    const qreal line = _look.ringInPlaceLine > 0 ? _look.ringInPlaceLine : std::max<qreal>(2, ring / 8);
    SpinningRing::paint(painter, QRectF((width() - ring) / 2.0, (height() - ring) / 2.0, ring, ring), content,
                        line, _turn.angle());
    return;
  }
  painter.setPen(content);
  painter.setFont(font());
  const bool showIcon = !_loading && !_look.icon.isEmpty() && _look.iconSize > 0;
  if (!showIcon && !_loading) {
    painter.drawText(rect(), Qt::AlignCenter, _look.label);
    return;
  }
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(_look.label);
  const int total =
      textWidth + (_loading ? kBusyRingSize + kRingGap : 0) + (showIcon ? _look.iconSize + kIconGap : 0);
  int x = (width() - total) / 2;
  if (showIcon) {
    painter.drawPixmap(x, (height() - _look.iconSize) / 2,
                       theme::iconPixmap(_look.icon, content, _look.iconSize, devicePixelRatioF()));
    x += _look.iconSize + kIconGap;
  }
  if (_loading) {
    SpinningRing::paint(painter, QRectF(x, (height() - kBusyRingSize) / 2.0, kBusyRingSize, kBusyRingSize),
                        content, kBusyRingLine, _turn.angle());
    x += kBusyRingSize + kRingGap;
  }
  painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, _look.label);
}

ActionButton::ActionButton(const QString& label, QRgb backgroundColor, QRgb foregroundColor, int height,
                           int fontSize, QWidget* parent)
    : BusyButton({label, fontSize, theme::color(backgroundColor), theme::color(foregroundColor),
                  Qt::transparent, 0, height},
                 parent) {}

OutlinedActionButton::OutlinedActionButton(const QString& label, QRgb borderColor, int borderWidth,
                                           QRgb textColor, int height, int fontSize, QWidget* parent)
    : BusyButton({label, fontSize, Qt::transparent, theme::color(textColor), theme::color(borderColor),
                  borderWidth, height},
                 parent) {}

}  // namespace ovk
