/*
 * Lays out and paints the frame around a signed-out page. Each resize places the header and the
 * page by fixed offsets, and each paint fills the background with one repeated tile.
 */
#include "ui/screens/authenticate/authenticate.h"

#include "ui/screens/authenticate/components/auth_header.h"
#include "ui/shared/components/style/theme.h"

#include <QPainter>

namespace ovk {
namespace {

constexpr int kSide = 20;
constexpr int kHeaderTop = 10;
constexpr int kHeaderHeight = 120;
constexpr int kChildTop = 70;

}  // namespace

Authenticate::Authenticate(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
  setObjectName(QStringLiteral("authenticate"));
  _header = new AuthHeader(this);
  if (child) {
    child->setParent(this);
    child->raise();  // above the header where they overlap
  }
}

void Authenticate::resizeEvent(QResizeEvent*) {
  // Clamping at zero keeps a window narrower than 40 pixels from giving a negative width.
  _header->setGeometry(kSide, kHeaderTop, std::max(0, width() - 2 * kSide), kHeaderHeight);
  if (_child) _child->setGeometry(0, kChildTop, width(), std::max(0, height() - kChildTop));
}

void Authenticate::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  static const QPixmap tile = theme::image(QStringLiteral("ovkbg.svg"), QSize(120, 120));
  // Tiles centred on the page.
  const QPoint offset((width() / 2) % tile.width(), (height() / 2) % tile.height());
  // At width 500 with a 120-pixel tile the offset is 10, so drawing starts 110 pixels into a tile
  // and tile edges fall at 10, 130 and 250, the middle.
  painter.drawTiledPixmap(rect(), tile, QPoint(tile.width() - offset.x(), tile.height() - offset.y()));
}

}  // namespace ovk
