/*
 * Paints a white ground and repeats one pixmap, fetched in the constructor, over it at a set
 * opacity.
 */
#include "ui/shared/components/tiled_background.h"

#include "ui/shared/components/style/theme.h"

#include <QPainter>

namespace ovk {

namespace {
constexpr int kTileSize = 120;  // the pattern's own size
}

TiledBackground::TiledBackground(double opacity, QWidget* parent)
    : QWidget(parent),
      _opacity(opacity),
      _tile(theme::image(QStringLiteral("ovkbg.svg"), QSize(kTileSize, kTileSize))) {
  setAutoFillBackground(false);
}

void TiledBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::color(theme::kWhite));
  // Set after the white fill, so the fill stays opaque and only the pattern is thinned.
  painter.setOpacity(_opacity);
  if (!_tile.isNull()) painter.drawTiledPixmap(rect(), _tile);
}

}  // namespace ovk
