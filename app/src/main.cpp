#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "constants/settings.h"
#include "platform/window/app_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OVK"));
  QApplication::setOrganizationName(QStringLiteral("OVK"));

  const QString problem = ovk::settings().validate();
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    QMessageBox::critical(nullptr, QStringLiteral("OVK"), problem);
    return 2;
  }

  ovk::AppWindow window;
  window.resize(1280, 800);
  window.show();
  return QApplication::exec();
}
