/*
 * Applies the page-title font and a text colour sheet to a plain label when it is built.
 */
#include "ui/screens/authenticate/components/title.h"

#include "ui/shared/components/style/theme.h"

namespace ovk {

TitleWidget::TitleWidget(const QString& title, const QColor& color, QWidget* parent) : QLabel(title, parent) {
  setFont(theme::font(theme::text::kPageTitle));
  setStyleSheet(theme::textSheet(color.rgba()));
}

}  // namespace ovk
