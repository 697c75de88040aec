#include "ui/shared/components/alert/components/text.h"

#include "ui/shared/components/style/theme.h"

namespace ovk {

AlertText::AlertText(const QString& text, const QColor& color, QWidget* parent) : QLabel(parent) {
  setFont(theme::font(theme::text::kAlert));
  setWordWrap(true);
  setTextFormat(Qt::RichText);
  setStyleSheet(theme::textSheet(color.rgba()));
  setAlertText(text);
}

void AlertText::setAlertText(const QString& text) {
  _text = text;
  // Rich text only to set the line height; the text itself is escaped.
  setText(QStringLiteral("<div style=\"line-height:150%;\">") + text.toHtmlEscaped() +
          QStringLiteral("</div>"));
}

}  // namespace ovk
