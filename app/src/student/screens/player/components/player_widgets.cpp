/*
 * Builds small widgets: plain-text and elided labels, round icons, icon buttons and a bookmark
 * toggle. The elided label keeps its full text apart from the shown one and cuts it anew whenever
 * its width changes. The bookmark toggle keeps a button and a ring in one fixed box and shows one
 * at a time. Widgets made by the free functions belong to the parent passed in, or to the caller
 * when it is null.
 */
#include "student/screens/player/components/player_widgets.h"

#include "shared/components/style/plain_tool_tip.h"
#include "student/shared/components/downloads/download_marks.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace ovk::student {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  // An unchanged text is skipped unless nothing is shown, as when an earlier cut at a tiny width
  // left the label empty.
  if (text == _full && !this->text().isEmpty()) return;
  _full = text;
  relayout();
  updateGeometry();
}

// A minimum width of 0 lets a layout squeeze the label below its text, which is what makes eliding
// happen.
QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

// Measured from the full text, not the shown one; otherwise a label once cut would ask for the cut
// width and not grow back.
QSize ElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(_full) + 2, fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  relayout();
}

void ElidedLabel::relayout() {
  const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, width());
  setText(shown);
  setPlainToolTip(this, shown == _full ? QString() : _full);
}

QLabel* playerLabel(const QString& text, const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(theme::font(style));
  l->setStyleSheet(theme::textSheet(color));
  return l;
}

ElidedLabel* elidedLabel(const theme::TextStyle& style, QRgb color, QWidget* parent) {
  auto* l = new ElidedLabel(parent);
  l->setFont(theme::font(style));
  l->setStyleSheet(theme::textSheet(color));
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
  // Centres the icon: a diameter of 32 and an icon of 18 give an inset of 7 on each side.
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
  // The button is also the connection's context, so the callback goes with it; an empty callback
  // is not connected.
  if (onTap) QObject::connect(b, &QToolButton::clicked, b, [onTap = std::move(onTap)] { onTap(); });
  return b;
}

BookmarkButton::BookmarkButton(int size, QRgb idle, QString setTooltip, QString unsetTooltip,
                               std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      _size(size),
      _idle(idle),
      _setTooltip(std::move(setTooltip)),
      _unsetTooltip(std::move(unsetTooltip)),
      _button(
          iconButton(QStringLiteral("bookmark_border"), idle, size, _unsetTooltip, std::move(onTap), this)),
      _spinner(new ProgressRing(size - 6, idle, this)) {
  setObjectName(QStringLiteral("bookmark"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_button, 0, Qt::AlignCenter);
  row->addWidget(_spinner, 0, Qt::AlignCenter);
  // Room for the icon plus 10, so swapping button and ring does not move the neighbours: size 22
  // gives a box of 32 and a ring of 16.
  setFixedSize(size + 10, size + 10);
  setState(false, false);
}

void BookmarkButton::setState(bool bookmarked, bool busy) {
  _busy = busy;
  // Hiding the button while busy is also what keeps a second click from reaching the callback.
  _button->setVisible(!busy);
  _spinner->setVisible(busy);
  _button->setIcon(theme::icon(bookmarked ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"),
                               theme::color(bookmarked ? theme::kRed : _idle), _size));
  _button->setToolTip(bookmarked ? _setTooltip : _unsetTooltip);
}

}  // namespace ovk::student
