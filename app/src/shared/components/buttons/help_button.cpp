/*
 * Shows a fixed sign-in hint when its icon is pressed, with the text built once and shared by all
 * instances.
 */
#include "shared/components/buttons/help_button.h"

#include <QToolTip>

#include "shared/components/style/theme.h"

namespace ovk {

const QString HelpButton::kHelpText = QStringLiteral(
    "Sign in with your e-mail address, or with your admission number and the school code your school admin gave you.");

HelpButton::HelpButton(QWidget* parent) : QToolButton(parent) {
  setIcon(theme::icon(QStringLiteral("help_outline"), theme::color(theme::kNavy), 32));
  setIconSize(QSize(32, 32));
  setToolTip(QStringLiteral("Help"));
  setCursor(Qt::PointingHandCursor);
  setAutoRaise(true);
  setStyleSheet(QStringLiteral("QToolButton { border: none; background: rgba(255,255,255,200); border-radius: 22px; padding: 6px; }"));
  // Tooltips normally need a hovering pointer, so a press shows the text itself; showText() wants
  // global coordinates, and (0, height()) is the button's lower left corner.
  connect(this, &QToolButton::clicked, this, [this] {
    QToolTip::showText(mapToGlobal(QPoint(0, height())), kHelpText, this);
  });
}

}  // namespace ovk
