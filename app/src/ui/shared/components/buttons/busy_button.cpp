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
  setFont(theme::textFont(_look.fontSize));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(_look.height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setText(_look.label);
  setFocusPolicy(Qt::StrongFocus);
  _spin.setInterval(16);
  connect(&_spin, &QTimer::timeout, this, [this] {
    _angle = (_angle + 12) % 360;
    update();
  });
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (_loading || _disabled) return;
    Q_EMIT triggered();
  });
}

void BusyButton::setLoading(bool loading) {
  if (_loading == loading) return;
  _loading = loading;
  if (_loading) {
    _spin.start();
  } else {
    _spin.stop();
  }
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
  return {text + 2 * 20 + ringBeside, _look.height};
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
  path.addRoundedRect(box, theme::kButtonRadius, theme::kButtonRadius);
  // The same fill in every state: busy and disabled show only in the ring.
  if (_look.fill.alpha() > 0) painter.fillPath(path, _look.fill);
  if (isDown() && !_loading && !_disabled) painter.fillPath(path, theme::color(theme::kWhitePress));
  if (_look.borderWidth > 0) {
    painter.setPen(QPen(_look.border, _look.borderWidth));
    painter.drawPath(path);
  }

  if (_loading && _look.ringInPlace > 0) {
    const qreal ring = _look.ringInPlace;
    SpinningRing::paint(painter, QRectF((width() - ring) / 2.0, (height() - ring) / 2.0, ring, ring),
                        _look.content, std::max<qreal>(2, ring / 8), _angle);
    return;
  }
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(_look.label);
  const bool showIcon = !_loading && !_look.icon.isEmpty() && _look.iconSize > 0;
  const int total =
      textWidth + (_loading ? kBusyRingSize + kRingGap : 0) + (showIcon ? _look.iconSize + kIconGap : 0);
  int x = (width() - total) / 2;
  if (showIcon) {
    painter.drawPixmap(x, (height() - _look.iconSize) / 2,
                       theme::iconPixmap(_look.icon, _look.content, _look.iconSize, devicePixelRatioF()));
    x += _look.iconSize + kIconGap;
  }
  if (_loading) {
    SpinningRing::paint(painter, QRectF(x, (height() - kBusyRingSize) / 2.0, kBusyRingSize, kBusyRingSize),
                        _look.content, kBusyRingLine, _angle);
    x += kBusyRingSize + kRingGap;
  }
  painter.setPen(_look.content);
  painter.setFont(font());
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
