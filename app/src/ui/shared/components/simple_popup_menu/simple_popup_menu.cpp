#include "ui/shared/components/simple_popup_menu/simple_popup_menu.h"

#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/style/window_shape.h"

#include <QMenu>

#include <algorithm>

namespace ovk {

namespace {

// An item's icon from the menu's left edge, as the rows' text is from their ends.
constexpr int kIconInset = 16;
// How much further the label moves, to keep its gap after the icon.
constexpr int kLabelShift = 8;

}  // namespace

QPoint menuPosition(const QWidget* anchor, QPoint offset, QSize menuSize) {
  const QWidget* window = anchor->window();
  const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
  QPoint at = anchor->mapToGlobal(offset);
  at.setX(std::max(inside.left(), std::min(at.x(), inside.right() + 1 - menuSize.width())));
  return at;
}

SimplePopupMenu::SimplePopupMenu(Options options, QList<QVariantMap> items,
                                 std::function<void(const QVariant&)> onSelected, QWidget* parent)
    : QPushButton(options.label, parent),
      _options(std::move(options)),
      _items(std::move(items)),
      _onSelected(std::move(onSelected)) {
  setToolTip(_options.tooltip);
  setIcon(theme::icon(_options.icon, _options.foregroundColor, 22));
  setIconSize(QSize(22, 22));
  setFont(theme::font(theme::text::kMenu));
  setCursor(Qt::PointingHandCursor);
  // Qt puts icon and text side by side; the leading space gives the 10-pixel gap.
  setText(QStringLiteral("  ") + _options.label);
  setStyleSheet(theme::filledButtonSheet(_options.backgroundColor.rgba(), _options.foregroundColor.rgba(),
                                         QStringLiteral("%1px").arg(_options.padding)));
  connect(this, &QPushButton::clicked, this, [this] {
    QMenu* menu = buildMenu();
    menu->exec(menuPosition(this, _options.offset, menu->sizeHint()));
    menu->deleteLater();
  });
}

QMenu* SimplePopupMenu::buildMenu() {
  auto* menu = new QMenu(this);
  menu->setFont(theme::font(theme::text::kMenu));
  // The style draws an item's icon at the menu's very edge: it moves in by
  // the rows' own padding, the label after it by as much again.
  menu->setStyleSheet(theme::menuSheet(theme::kNavy, theme::kWhite, theme::kWhitePress) +
                      QStringLiteral("QMenu::icon { left: %1px; } QMenu::item { padding-left: %2px; }")
                          .arg(kIconInset)
                          .arg(kIconInset + kLabelShift));
  frameMenu(menu, theme::kCardRadius);
  for (const QVariantMap& item : _items) {
    const QString iconName = item.value(QStringLiteral("icon")).toString();
    auto* action = menu->addAction(item.value(_options.labelKey).toString());
    if (!iconName.isEmpty()) action->setIcon(theme::icon(iconName, theme::color(theme::kWhite), 22));
    const QVariant value = item.value(_options.valueKey);
    connect(action, &QAction::triggered, this, [this, value] {
      if (_onSelected) _onSelected(value);
    });
  }
  return menu;
}

}  // namespace ovk
