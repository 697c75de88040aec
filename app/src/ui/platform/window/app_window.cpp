/*
 * Prepares and raises the main window: showWhenReady() queues becomeReady(), which settles state,
 * size and background before the window is shown, then emits ready.
 */
#include "ui/platform/window/app_window.h"

#include <QPalette>
#include <QTimer>

namespace ovk {

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent) { setWindowTitle(QStringLiteral("OVK")); }

void AppWindow::showWhenReady() { QTimer::singleShot(0, this, &AppWindow::becomeReady); }

void AppWindow::bringToFront() {
  // Clears only the minimised bit, so a window that was maximised comes back maximised.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void AppWindow::becomeReady() {
  Qt::WindowStates state = windowState();
  // Unlike bringToFront(), this drops the maximised and full-screen bits too.
  state &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
  setWindowState(state);
  setMinimumSize(kMinimumSize);
  QPalette background = palette();
  background.setColor(QPalette::Window, kBackground);
  setPalette(background);
  setAutoFillBackground(true);
  setWindowTitle(QStringLiteral("OVK"));
  show();
  raise();
  activateWindow();
  Q_EMIT ready();
}

}  // namespace ovk
