/*
 * Judges a window by its mask and by four pixels of its grabbed picture, one midway along each
 * edge, and returns the first problem found.
 */
#include "support/frame_check.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

namespace ovk::test {

QString frameProblem(QWidget* window) {
  const QRect r = window->rect();
  const QRegion shape = window->mask();
  // A window with no mask gives an empty region, which holds no corner either, so that case is
  // tested by itself.
  if (shape.isEmpty() || shape.contains(r.topLeft()) || shape.contains(r.topRight()) ||
      shape.contains(r.bottomLeft()) || shape.contains(r.bottomRight()))
    return QStringLiteral("square corners");
  if (!shape.contains(r.center())) return QStringLiteral("a shape that leaves out its middle");
  const QImage picture = window->grab().toImage();
  const QPoint edges[] = {{0, r.height() / 2},
                          {r.width() - 1, r.height() / 2},
                          {r.width() / 2, 0},
                          {r.width() / 2, r.height() - 1}};
  for (const QPoint& p : edges) {
    // The picture is in device pixels: at ratio 2 a window 200 wide gives 400, and x 199 reads
    // 398.
    const QPoint at(p.x() * picture.width() / r.width(), p.y() * picture.height() / r.height());
    if (qGray(picture.pixel(at)) >= 245)
      return QStringLiteral("no frame at (%1, %2) of %3x%4")
          .arg(p.x())
          .arg(p.y())
          .arg(r.width())
          .arg(r.height());
  }
  return {};
}

}  // namespace ovk::test
