/*
 * Sets the main window's title and gives it no content.
 */
#include "platform/window/app_window.h"

namespace ovk {

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("OVK"));
}

}  // namespace ovk
