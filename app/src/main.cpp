#include "core/constants/build_settings.h"
#include "core/constants/settings.h"
#include "core/platform/instance/instance_channel.h"
#include "core/startup/app_startup.h"
#include "ui/platform/window/app_window.h"
#include "ui/platform/window/first_frame_report.h"
#include "ui/wrapper.h"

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

void tellAlreadyOpen() {
  std::fprintf(stderr, "%s\n", qPrintable(ovk::kAlreadyOpenText));
  QMessageBox::information(nullptr, QStringLiteral("OVK"), ovk::kAlreadyOpenText);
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

  // A start too many (a double click) brings the open window to the front.
  const QString boxFolder = ovk::defaultBoxFolder();
  ovk::InstanceChannel channel(boxFolder);
  if (channel.askRunningToShow()) {
    tellAlreadyOpen();
    return 0;
  }
  channel.listen();

  ovk::AppWindow window;
  window.resize(1280, 800);
  QObject::connect(&channel, &ovk::InstanceChannel::showRequested, &window, &ovk::AppWindow::bringToFront);
  std::optional<int> failed;
  // Arguments, not captures: the lambda object is gone once the task waits.
  auto start = [](ovk::AppWindow* shown, QString folder, ovk::InstanceChannel* instances,
                  std::optional<int>* outcome) -> QCoro::Task<void> {
    try {
      co_await ovk::startApplication(*shown, folder);
    } catch (const std::exception& e) {
      instances->close();  // the one to ask is the OVK holding the folder, not this one
      const QString text =
          ovk::startFailureText(e, folder, [instances] { return instances->askRunningToShow(); });
      if (text == ovk::kAlreadyOpenText) {
        *outcome = 0;
        tellAlreadyOpen();
      } else {
        *outcome = kStartFailed;
        report(text);
      }
      QCoreApplication::exit(**outcome);
    }
  }(&window, boxFolder, &channel, &failed);
  if (failed) return *failed;  // failed before the event loop ran

  const int code = QApplication::exec();
  ovk::drainBoxStore();
  return failed.value_or(code);
}
