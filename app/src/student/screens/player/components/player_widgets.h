#pragma once

#include "shared/components/style/theme.h"

#include <QLabel>
#include <QToolButton>

#include <functional>

namespace ovk::student {

// A one-line label that ends in "…" when it does not fit; the full text is
// its tooltip then.
class ElidedLabel final : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ElidedLabel)

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  void setFullText(const QString& text);
  const QString& fullText() const { return _full; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  QString _full;
};

// A plain-text label in a text style and colour.
QLabel* playerLabel(const QString& text, const theme::TextStyle& style, QRgb color,
                    QWidget* parent = nullptr);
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
