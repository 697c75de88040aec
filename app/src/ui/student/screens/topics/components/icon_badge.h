#pragma once

#include <QColor>
#include <QWidget>

namespace ovk::student {

// A named icon in `iconColor` on a disc of `discColor`, `diameter` across.
class IconBadge final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(IconBadge)

 public:
  IconBadge(QString icon, QColor iconColor, QColor discColor, int diameter, int iconSize,
            QWidget* parent = nullptr);
  void setIcon(QString icon);
  QString iconName() const { return _icon; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _icon;
  QColor _iconColor, _discColor;
  int _iconSize;
};

}  // namespace ovk::student
