/*
 * Small widget factories and the bookmark button that the player's header, sidebar and panes are
 * put together from. The factories apply the theme's fonts, colours and style sheets and return
 * widgets owned by the parent passed in. BookmarkButton builds on iconButton and pairs it with a
 * spinner, of which setState() shows one at a time.
 */
#include "ui/student/screens/player/components/player_widgets.h"

#include "ui/shared/components/loaders/spinning_ring.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ovk::student {

QLabel* playerLabel(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Names come from data, so plain text is forced; a label left to detect the format could treat a
  // name with tags in it as markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(theme::font(style));
  l->setStyleSheet(theme::textSheet(color));
  return l;
}

ElidedLabel* elidedLabel(const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* l = new ElidedLabel(QString(), 1, style, color, parent);
  l->setWidthAsked(ElidedLabel::Width::wholeText);
  l->setToolTipShown(ElidedLabel::ToolTip::whenCut);
  return l;
}

QPixmap circleIcon(const QString& icon, int diameter, int iconSize, QRgb fill) {
  QPixmap out(diameter, diameter);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::color(fill));
  p.drawEllipse(0, 0, diameter, diameter);
  // Centres the icon: a 22 pixel icon on a 36 pixel circle starts (36 - 22) / 2 = 7 pixels in from
  // the left and the top.
  const int inset = (diameter - iconSize) / 2;
  p.drawPixmap(inset, inset, theme::iconPixmap(icon, theme::color(theme::kWhite), iconSize));
  return out;
}

QToolButton* iconButton(const QString& icon, QRgb color, int size, const QString& tooltip,
                        std::function<void()> onTap, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(theme::icon(icon, theme::color(color), size));
  b->setIconSize(QSize(size, size));
  b->setToolTip(tooltip);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(theme::iconButtonSheet(4));
  // Without a callback the button is made but left unconnected, so a click has no effect.
  if (onTap) QObject::connect(b, &QToolButton::clicked, b, [onTap = std::move(onTap)] { onTap(); });
  return b;
}

// The tooltips are moved into members first, and the button then reads the member, as the
// parameter has been emptied by then. This relies on the order in which the class declares its
// fields.
BookmarkButton::BookmarkButton(int size, QRgb idle, QString setTooltip, QString unsetTooltip,
                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      _size(size),
      _idle(idle),
      _setTooltip(std::move(setTooltip)),
      _unsetTooltip(std::move(unsetTooltip)),
      _button(
          iconButton(QStringLiteral("bookmark_border"), idle, size, _unsetTooltip, std::move(onTap), this)),
      _spinner(SpinningRing::onTrack(idle, size - 6, this)) {
  setObjectName(QStringLiteral("bookmark"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_button, 0, Qt::AlignCenter);
  row->addWidget(_spinner, 0, Qt::AlignCenter);
  // A fixed size keeps the neighbours still when the button and the spinner swap: size 26 gives a
  // 36 by 36 box with a spinner of 20.
  setFixedSize(size + 10, size + 10);
  setState(false, false);
}

// Hiding the button is what blocks clicks while busy. Its icon and tooltip are still updated, so
// it is right as soon as it comes back.
void BookmarkButton::setState(bool bookmarked, bool busy) {
  _busy = busy;
  _button->setVisible(!busy);
  _spinner->setVisible(busy);
  _button->setIcon(theme::icon(bookmarked ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"),
                               theme::color(bookmarked ? theme::kRed : _idle), _size));
  _button->setToolTip(bookmarked ? _setTooltip : _unsetTooltip);
}

}  // namespace ovk::student
