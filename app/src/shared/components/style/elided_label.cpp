/*
 * Breaks and cuts plain text to the current width, keeping the full text so each refit starts from
 * it and not from an already cut version. Resizes, font changes and new text all lead to refit().
 */
#include "shared/components/style/elided_label.h"

#include "shared/components/style/plain_tool_tip.h"

#include <QEvent>
#include <QFontMetrics>

namespace ovk {

ElidedLabel::ElidedLabel(QString text, int maxLines, QWidget* parent)
    : QLabel(parent), _full(std::move(text)), _maxLines(std::max(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  // The text's own width is ignored, so a long text cannot widen the layout.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setPlainToolTip(this, _full);
  setText(_full);
}

QString ElidedLabel::fitted(const QString& text, const QFont& font, int width, int maxLines) {
  const QFontMetrics metrics(font);
  if (width <= 0 || metrics.horizontalAdvance(text) <= width) return text;
  QStringList lines;
  QString rest = text;
  // One line is kept back for the ellipsis: with maxLines 2 this runs once at most.
  while (lines.size() + 1 < maxLines && metrics.horizontalAdvance(rest) > width) {
    // Break after the last whole word that fits, or inside a word longer than the line.
    int cut = 0;
    while (cut < rest.size() && metrics.horizontalAdvance(rest.left(cut + 1)) <= width) ++cut;
    // The extra character catches a space right after the last word that fits: if "hello" of
    // "hello world" fits exactly, cut is 5 and the space at 5 is found.
    const int space = rest.left(cut + 1).lastIndexOf(QLatin1Char(' '));
    if (space > 0) cut = space;
    lines << rest.left(cut).trimmed();
    rest = rest.mid(cut).trimmed();
  }
  lines << metrics.elidedText(rest, Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

void ElidedLabel::setFullText(QString text) {
  _full = std::move(text);
  setPlainToolTip(this, _full);
  refit();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) refit();
}

void ElidedLabel::refit() { setText(fitted(_full, font(), contentsRect().width(), _maxLines)); }

}  // namespace ovk
