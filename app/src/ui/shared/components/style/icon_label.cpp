/*
 * Draws a named icon into the label's pixmap at construction and again on each name change, using
 * the device pixel ratio the label has at that moment.
 */
#include "ui/shared/components/style/icon_label.h"

#include "ui/shared/components/style/theme.h"

namespace ovk {

IconLabel::IconLabel(const QString& name, const QColor& color, int size, QWidget* parent)
    : QLabel(parent), _name(name), _color(color), _size(size) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  redraw();
}

void IconLabel::setIcon(const QString& name) {
  _name = name;
  redraw();
}

void IconLabel::redraw() { setPixmap(theme::iconPixmap(_name, _color, _size, devicePixelRatioF())); }

}  // namespace ovk
