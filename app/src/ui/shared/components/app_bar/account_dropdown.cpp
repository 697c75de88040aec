/*
 * Implements the account button and the popup menu behind it. The button keeps a list of entries,
 * and each press builds a new menu from the list as it is at that moment. Choosing an entry hands
 * its "value" to the callback, so the button itself does not know what the entries mean.
 */
#include "ui/shared/components/app_bar/account_dropdown.h"

#include "ui/shared/components/simple_popup_menu/simple_popup_menu.h"
#include "ui/shared/components/style/theme.h"

#include <QCoreApplication>
#include <QMenu>

namespace ovk {

QString accountButtonSheet(const QColor& color, int iconSize) {
  // For an icon of 30 the last argument is 30 / 2 + 2 = 17. The division is between integers, so
  // an odd size rounds down.
  return theme::iconButtonSheet(2, std::nullopt, iconSize / 2 + 2) +
         QStringLiteral("QToolButton:hover, QToolButton:pressed { background: %1; }")
             .arg(theme::css(theme::withAlpha(color.rgba(), 40)));
}

AccountDropdown::AccountDropdown(QList<QVariantMap> items, std::function<void(const QVariant&)> onSelected,
                                 Look look, QWidget* parent)
    : QToolButton(parent),
      _items(std::move(items)),
      _onSelected(std::move(onSelected)),
      _look(std::move(look)) {
  setObjectName(QStringLiteral("account-dropdown"));
  setIcon(theme::icon(QStringLiteral("account_circle_outlined"), _look.color, _look.iconSize));
  setIconSize(QSize(_look.iconSize, _look.iconSize));
  setToolTip(_look.tooltip);
  setAutoRaise(true);
  setStyleSheet(accountButtonSheet(_look.color, _look.iconSize));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, [this] {
    QMenu* menu = makeMenu();
    // popup() returns at once, so the menu cannot be deleted here; it deletes itself on closing,
    // otherwise each press would leave one more child on the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(menuPosition(this, QPoint(0, _look.offsetY), menu->sizeHint()));
  });
}

QVariantMap AccountDropdown::entry(const QString& name, bool enable, const QString& value) {
  return QVariantMap{
      {QStringLiteral("name"), name}, {QStringLiteral("enable"), enable}, {QStringLiteral("value"), value}};
}

QVariantMap AccountDropdown::versionEntry() {
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QStringLiteral("Unknown");
  // The empty value does not reach the callback, because a disabled action is not triggered.
  return entry(QStringLiteral("Version : ") + version, false, QString());
}

QMenu* AccountDropdown::makeMenu() {
  // The button is the parent, so a menu that is not deleted earlier goes with the button.
  auto* menu = new QMenu(this);
  // A disabled entry (the version) reads greyed out.
  menu->setStyleSheet(theme::menuSheet(_look.backgroundColor.rgba(), _look.color.rgba(), theme::kDivider) +
                      QStringLiteral("QMenu::item:disabled { color: %1; }")
                          .arg(theme::css(theme::withAlpha(_look.color.rgba(), 120))));
  QFont font = theme::textFont(_look.fontSize);
  font.setWeight(QFont::Weight(_look.fontWeight));
  menu->setFont(font);
  for (int i = 0; i < _items.size(); ++i) {
    // With eight entries the separator goes in before index 7. An empty list skips the loop and
    // gives an empty menu.
    if (i == _items.size() - 1) menu->addSeparator();
    const QVariantMap& item = _items.at(i);
    QAction* action = menu->addAction(item.value(QStringLiteral("name")).toString());
    // A map without "enable" yields an invalid QVariant, which converts to false, so such an entry
    // cannot be chosen.
    action->setEnabled(item.value(QStringLiteral("enable")).toBool());
    const QVariant value = item.value(QStringLiteral("value"));
    // The value is captured by copy: setItems() may replace the list while this menu is still
    // open.
    connect(action, &QAction::triggered, this, [this, value] {
      if (_onSelected) _onSelected(value);
    });
  }
  return menu;
}

}  // namespace ovk
