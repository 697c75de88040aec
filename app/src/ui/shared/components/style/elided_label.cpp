/*
 * Keeps the whole text apart from the cut text that the underlying QLabel holds. A change of
 * width, font, text or tooltip choice ends in refit(), which passes the current contents width to
 * fitted() and sets both the shown text and the tooltip from its result. The size hints work from
 * the whole text only when the label asks for that width.
 */
#include "ui/shared/components/style/elided_label.h"

#include "ui/shared/components/style/plain_tool_tip.h"

#include <QEvent>
#include <QFontMetrics>

namespace ovk {

ElidedLabel::ElidedLabel(QString text, int maxLines, QWidget* parent)
    : QLabel(parent), _full(std::move(text)), _maxLines(std::max(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  // Ignored keeps the text's own length from claiming room in the layout, so the label takes the
  // width left to it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setPlainToolTip(this, _full);
  setText(_full);
}

ElidedLabel::ElidedLabel(QString text, int maxLines, const theme::TextStyle& style, QRgb color,
                         QWidget* parent)
    : ElidedLabel(std::move(text), maxLines, parent) {
  setFont(theme::font(style));
  setStyleSheet(theme::textSheet(color));
}

void ElidedLabel::setWidthAsked(Width width) {
  _width = width;
  setSizePolicy(width == Width::given ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                QSizePolicy::Preferred);
  updateGeometry();
}

void ElidedLabel::setToolTipShown(ToolTip when) {
  _toolTip = when;
  refit();
}

QString ElidedLabel::fitted(const QString& text, const QFont& font, int width, int maxLines) {
  const QFontMetrics metrics(font);
  // Before a layout has given a width there is nothing to cut against, so the text comes back
  // whole.
  if (width <= 0 || metrics.horizontalAdvance(text) <= width) return text;
  QStringList lines;
  QString rest = text;
  // One line is held back for the elided rest: with maxLines 3 this makes at most two lines.
  while (lines.size() + 1 < maxLines && metrics.horizontalAdvance(rest) > width) {
    // Break after the last whole word that fits, or inside a word longer than the line.
    int cut = 0;
    while (cut < rest.size() && metrics.horizontalAdvance(rest.left(cut + 1)) <= width) ++cut;
    // Looking one character past the cut keeps a word that ends exactly at the edge: "alpha beta"
    // with room for 5 characters finds the space at 5 and keeps "alpha".
    const int space = rest.left(cut + 1).lastIndexOf(QLatin1Char(' '));
    if (space > 0) cut = space;
    lines << rest.left(cut).trimmed();
    rest = rest.mid(cut).trimmed();
  }
  lines << metrics.elidedText(rest, Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

void ElidedLabel::setFullText(QString text) {
  if (text == _full) return;
  _full = std::move(text);
  refit();
  updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
  if (_width == Width::given) return QLabel::sizeHint();
  // Measured on the whole text, since a hint taken from the cut one would keep the label narrow
  // after room returns.
  return {fontMetrics().horizontalAdvance(_full) + 2, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  if (_width == Width::given) return QLabel::minimumSizeHint();
  return {0, fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) refit();
}

void ElidedLabel::refit() {
  const QString shown = fitted(_full, font(), contentsRect().width(), _maxLines);
  setText(shown);
  // Under whenCut an uncut text clears the tooltip.
  setPlainToolTip(this, _toolTip == ToolTip::always || shown != _full ? _full : QString());
}

}  // namespace ovk
