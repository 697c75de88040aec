#include "ui/shared/components/buttons/help_button.h"

#include "ui/shared/components/style/theme.h"

#include <QToolTip>

namespace ovk {

const QString HelpButton::kHelpText = QStringLiteral(
    "Sign in with your e-mail address, or with your admission number and the school code your school admin "
    "gave you.");

HelpButton::HelpButton(QWidget* parent) : QToolButton(parent) {
  setIcon(theme::icon(QStringLiteral("help_outline"), theme::color(theme::kNavy), 32));
  setIconSize(QSize(32, 32));
  setToolTip(QStringLiteral("Help"));
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(true);
  setStyleSheet(theme::iconButtonSheet(6, theme::kWhiteHalo, 22));
  connect(this, &QToolButton::clicked, this,
          [this] { QToolTip::showText(mapToGlobal(QPoint(0, height())), kHelpText, this); });
}

}  // namespace ovk
