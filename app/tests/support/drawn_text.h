#pragma once

// The texts a widget paints, as its paint event draws them: each run of text
// with the rectangle it covers and the clip it was drawn under, in the
// widget's coordinates. For checks of what a view paints itself (the cells
// and header sections of a table), which no child widget shows.

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QWidget;

namespace ovk::test {

struct DrawnText {
  QString text;
  QRectF rect;                 // from the pen's start, its advance wide, ascent to descent high
  std::optional<QRectF> clip;  // the painter's clip while it was drawn, if any
};

// Paints `w` (not its children) into a recorder and returns the texts drawn.
[[nodiscard]] QList<DrawnText> drawnTexts(QWidget* w);

}  // namespace ovk::test
