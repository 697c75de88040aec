// Loads the web view module the way the application does (the probe links
// the engine no more than `ovk` does) and checks that a page it shows can
// post a message back. Exit code 0 when it did.
#include "ui/platform/webview/web_surface.h"

#include <QApplication>
#include <QTimer>

#include <chrono>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto* surface = ovk::WebSurface::create(ovk::WebSurface::Kind::Local);
  if (!surface) return 2;
  surface->initialize();
  surface->resize(320, 200);
  surface->show();
  QObject::connect(surface, &ovk::WebSurface::webMessageReceived, &app, [](const QVariant& message) {
    QCoreApplication::exit(message.toString() == QStringLiteral("ready") ? 0 : 3);
  });
  // Gives up well before ctest's time-out, so that a page that never answers
  // says so; a busy machine may take many times as long as an idle one.
  QTimer::singleShot(std::chrono::minutes(2), &app, [] { QCoreApplication::exit(4); });
  [](ovk::WebSurface* s) -> QCoro::Task<void> {
    const bool loaded =
        co_await s->loadHtml(QStringLiteral("<script>window.ovk.postMessage('ready')</script>"));
    if (!loaded) QCoreApplication::exit(5);
  }(surface);
  const int code = QApplication::exec();
  delete surface;
  return code;
}
