#include "shared/components/alert/components/text.h"

#include "shared/components/style/theme.h"

namespace ovk {

AlertText::AlertText(const QString& text, const QColor& color, QWidget* parent) : QLabel(parent) {
  setFont(theme::textFont(18));
  setWordWrap(true);
  setTextFormat(Qt::RichText);
  setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color)));
  setAlertText(text);
}

void AlertText::setAlertText(const QString& text) {
  _text = text;
  // Rich text only to set the line height; the text itself is escaped.
  setText(QStringLiteral("<div style=\"line-height:150%;\">") + text.toHtmlEscaped() + QStringLiteral("</div>"));
}

}  // namespace ovk
