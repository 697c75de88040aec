#pragma once

#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"

#include <QLabel>
#include <QToolButton>

#include <functional>

namespace ovk::student {

// A plain-text label in a text style and colour.
QLabel* playerLabel(const QString& text, const theme::TextStyle& style, QRgb color,
                    QWidget* parent = nullptr);
// The bars' one-line title: as wide as its whole text, giving way to the
// bar's buttons with an ellipsis, the whole text as its tooltip while cut.
ElidedLabel* elidedLabel(const theme::TextStyle& style, QRgb color, QWidget* parent = nullptr);
// A white icon on a filled circle of `diameter`.
QPixmap circleIcon(const QString& icon, int diameter, int iconSize, QRgb fill = theme::kRed);
// A bare icon button; `onTap` runs on a click.
QToolButton* iconButton(const QString& icon, QRgb color, int size, const QString& tooltip,
                        std::function<void()> onTap, QWidget* parent = nullptr);
// The bookmark button of both panes: filled red when set, outlined in
// `idle` otherwise, a small spinner and no action while busy.
class BookmarkButton final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BookmarkButton)

 public:
  BookmarkButton(int size, QRgb idle, QString setTooltip, QString unsetTooltip, std::function<void()> onTap,
                 QWidget* parent = nullptr);
  void setState(bool bookmarked, bool busy);
  QToolButton* button() const { return _button; }
  bool busy() const { return _busy; }

 private:
  int _size;
  QRgb _idle;
  QString _setTooltip, _unsetTooltip;
  QToolButton* _button;
  QWidget* _spinner;
  bool _busy = false;
};

}  // namespace ovk::student
