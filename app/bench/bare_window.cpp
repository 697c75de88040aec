// The start-up benchmark's reference: a bare Qt Widgets window with one
// label, the size of the app's window, reporting its first painted frame as
// the app does.
#include "ui/platform/window/first_frame_report.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  ovk::reportFirstFrameOf(QStringLiteral("label"));
  QLabel label(QStringLiteral("OVK"));
  label.setObjectName(QStringLiteral("label"));
  label.resize(1280, 800);
  label.show();
  return QApplication::exec();
}
