#include "ui/shared/components/style/plain_tool_tip.h"

#include <QTextDocument>
#include <QWidget>

namespace ovk {

QString plainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  // Escaped inside a paragraph that keeps the text's own spaces and breaks.
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) { widget->setToolTip(plainToolTip(text)); }

}  // namespace ovk
