#include "app_startup.h"
#include "constants/build_settings.h"
#include "constants/settings.h"
#include "platform/window/app_window.h"
#include "platform/window/first_frame_report.h"
#include "wrapper.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

constexpr int kBadSettings = 2;
constexpr int kStartFailed = 1;

void report(const QString& problem) {
  std::fprintf(stderr, "%s\n", qPrintable(problem));
  QMessageBox::critical(nullptr, QStringLiteral("OVK"), problem);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OVK"));
  QApplication::setOrganizationName(QStringLiteral("OVK"));
  QApplication::setApplicationVersion(QStringLiteral(OVK_VERSION));
  ovk::reportFirstFrameOf(QStringLiteral("auth"));  // the welcome page, for the start-up benchmark

  const QString problem = ovk::settings().validate();
  if (!problem.isEmpty()) {
    report(problem);
    return kBadSettings;
  }

  ovk::AppWindow window;
  window.resize(1280, 800);
  std::optional<int> failed;
  auto start = [&]() -> QCoro::Task<void> {
    try {
      co_await ovk::startApplication(window, ovk::defaultBoxFolder());
    } catch (const std::exception& e) {
      failed = kStartFailed;
      report(QStringLiteral("OVK could not start: ") + QString::fromUtf8(e.what()));
      QCoreApplication::exit(kStartFailed);
    }
  }();
  if (failed) return *failed;  // failed before the event loop ran

  const int code = QApplication::exec();
  ovk::drainBoxStore();
  return failed.value_or(code);
}
