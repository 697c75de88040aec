/*
 * Builds a label with a transparent background, its text colour turned into CSS from the
 * constructor's colour argument.
 */
#include "screens/authenticate/components/title.h"

#include "shared/components/style/theme.h"

namespace ovk {

TitleWidget::TitleWidget(const QString& title, const QColor& color, QWidget* parent) : QLabel(title, parent) {
  setFont(theme::textFont(30));
  setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color)));
}

}  // namespace ovk
