/*
 * Provides a drawer entry that runs a callback when clicked and shows its selection by its
 * background. The constructor applies the first look through setSelected, and the owner calls that
 * again whenever the selection moves.
 */
#include "ui/admin/drawer/components/drawer_button.h"

#include "ui/shared/components/style/theme.h"

namespace ovk::admin {

AdminDrawerButton::AdminDrawerButton(const QString& label, const QString& icon, std::function<void()> onTap,
                                     bool selected, QWidget* parent)
    : QPushButton(label, parent) {
  setIcon(theme::icon(icon, theme::color(theme::kNavy), 24));
  setIconSize(QSize(24, 24));
  setFont(theme::font(theme::text::kList));
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(48);
  connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
    // An entry may be given no callback; its click then does nothing.
    if (onTap) onTap();
  });
  setSelected(selected);
}

// Stores the state and builds the whole sheet anew; only the resting background differs between
// the two states.
void AdminDrawerButton::setSelected(bool selected) {
  _selected = selected;
  const QString fill = theme::css(selected ? theme::kWhite : theme::kTransparent);
  setStyleSheet(
      QStringLiteral(
          "QPushButton { text-align: left; padding: 0 16px; border: none; color: %1; background: %2; }"
          "QPushButton:hover { background: %3; }")
          .arg(theme::css(theme::kNavy), fill, theme::css(theme::kWhite)));
}

}  // namespace ovk::admin
