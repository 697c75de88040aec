#pragma once

#include <QColor>
#include <QList>
#include <QToolButton>
#include <QVariantMap>

#include <functional>

class QMenu;

namespace ovk {

// The look of the account buttons of the headers and app bars: a bare
// `color` icon of `iconSize` with a faint tint of its colour behind it under
// the pointer. The style's own raised hover panel would be a light box that
// hides a white icon.
QString accountButtonSheet(const QColor& color, int iconSize);

// The account popup of the app bars: an account icon whose menu lists the
// caller's entries, each a map of "name" (its text), "enable" (whether it
// can be chosen) and "value" (handed to `onSelected`); a divider stands
// before the last entry.
class AccountDropdown : public QToolButton {
  Q_OBJECT

 public:
  struct Look {
    QColor color;  // icon and entry texts
    int iconSize = 30;
    int fontSize = 18;
    int fontWeight = 300;      // CSS-style weight
    QColor backgroundColor{};  // the opened menu
    int offsetY = 61;          // how far below the button the menu opens
    QString tooltip = QStringLiteral("Profile");
  };

  AccountDropdown(QList<QVariantMap> items, std::function<void(const QVariant&)> onSelected, Look look,
                  QWidget* parent = nullptr);

  // One entry of the menu, and the last one every app bar ends with: the
  // application's version, which cannot be chosen.
  static QVariantMap entry(const QString& name, bool enable, const QString& value);
  static QVariantMap versionEntry();

  // The entries of every menu opened from now on.
  void setItems(QList<QVariantMap> items) { _items = std::move(items); }
  // A new menu of the entries (what a press opens).
  QMenu* makeMenu();

 private:
  QList<QVariantMap> _items;
  std::function<void(const QVariant&)> _onSelected;
  Look _look;
};

}  // namespace ovk
