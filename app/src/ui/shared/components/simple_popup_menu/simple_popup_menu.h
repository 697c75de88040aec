#pragma once

#include "ui/shared/components/style/theme.h"

#include <QColor>
#include <QPoint>
#include <QPushButton>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QMenu;

namespace ovk {

// Where a menu of `menuSize` opens: `offset` from `anchor`'s top left, moved
// left as far as it must to end inside `anchor`'s window (a menu under a
// button at the window's right edge would open past it), never past the
// window's left edge. Global coordinates.
[[nodiscard]] QPoint menuPosition(const QWidget* anchor, QPoint offset, QSize menuSize);

// A button in the options' colours (navy and white unless told otherwise)
// with an icon and a label. A press opens a navy menu `offset` below it that
// gives each item a row 48 pixels high, drawn from the item's "icon" and
// label; picking a row hands that item's value to `onSelected`.
class SimplePopupMenu final : public QPushButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SimplePopupMenu)

 public:
  struct Options {
    QString icon = QStringLiteral("person_add");
    QString label;
    QString tooltip;
    QColor backgroundColor = theme::color(theme::kNavy);
    QColor foregroundColor = theme::color(theme::kWhite);
    int padding = 10;
    QPoint offset{0, 45};
    QString valueKey = QStringLiteral("value");
    QString labelKey = QStringLiteral("label");
  };

  SimplePopupMenu(Options options, QList<QVariantMap> items, std::function<void(const QVariant&)> onSelected,
                  QWidget* parent = nullptr);

  // Builds the menu (as a press would) without running it; for tests and
  // for showMenu.
  QMenu* buildMenu();

 private:
  Options _options;
  QList<QVariantMap> _items;
  std::function<void(const QVariant&)> _onSelected;
};

}  // namespace ovk
