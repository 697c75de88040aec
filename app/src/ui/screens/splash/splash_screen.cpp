/*
 * Shows the centred logo and, once the event loop runs, starts the start-up task it was given.
 */
#include "ui/screens/splash/splash_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTimer>

namespace ovk {

namespace {

QPixmap renderLogo(QSize size, qreal ratio) {
  // The pixmap is allocated in device pixels but painted in logical ones: size 200x200 at ratio 2
  // gives 400x400 pixels, while the painter still works in 0 to 200.
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new QPixmap has undefined content, so it is cleared before the logo is drawn over it.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/ovk/images/ovk.svg"));
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

}  // namespace

SplashScreen::SplashScreen(std::function<QCoro::Task<void>()> onAppStart, QWidget* parent)
    : QWidget(parent), _onAppStart(std::move(onAppStart)) {
  setObjectName(QStringLiteral("splash"));
  auto* logo = new QLabel(this);
  logo->setFixedSize(200, 200);
  logo->setPixmap(renderLogo(logo->size(), devicePixelRatioF()));
  auto* layout = new QGridLayout(this);
  layout->addWidget(logo, 0, 0, Qt::AlignCenter);
  // A zero timer fires from the event loop, after this constructor has returned; if the splash is
  // destroyed first, the call is dropped.
  QTimer::singleShot(0, this, &SplashScreen::onStartUp);
}

void SplashScreen::onStartUp() {
  // The task runs on by itself: the splash may be gone before it finishes.
  if (_onAppStart) _onAppStart();
}

}  // namespace ovk
