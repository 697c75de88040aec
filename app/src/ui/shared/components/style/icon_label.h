#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace ovk {

// A named icon of the icon font, drawn at a size in a colour.
class IconLabel : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(IconLabel)

 public:
  IconLabel(const QString& name, const QColor& color, int size, QWidget* parent = nullptr);
  void setIcon(const QString& name);
  QString iconName() const { return _name; }

 private:
  void redraw();
  QString _name;
  QColor _color;
  int _size;
};

}  // namespace ovk
