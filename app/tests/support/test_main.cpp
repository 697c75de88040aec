// GoogleTest main for the application's tests: a QApplication on the
// offscreen platform (or on a private X server for the tests that ask for X), with HOME and the XDG folders
// moved into a temporary folder so that no test touches the real Documents or application folders. Web
// surfaces are made by the linked engine, not the run-time module.
#include "support/test_env.h"
#include "support/virtual_display.h"
#include "webview/platform/webview/web_view.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer names a leak by the library that allocated it, and cannot
// once that library is unloaded: what the GL driver and the media engine's
// plugins keep for the process would show as leaks of nobody, past any
// suppression. In a test program under ASan a library loaded at run time
// stays loaded to the end.
extern "C" int dlclose(void*) { return 0; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ovk-test-XXXXXX"));
  if (!home.isValid()) {
    // Without its own HOME a test would write into the real one; say why nothing ran.
    std::fprintf(stderr, "cannot make the test HOME under %s: %s\n", qPrintable(QDir::tempPath()),
                 qPrintable(home.errorString()));
    return 3;
  }
  ovk::test::isolateHome(home.path());

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The tests that draw through OpenGL ask for the X platform; without a
  // display they get a private one.
  ovk::test::VirtualDisplay display;
  if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY") && !display.start())
    return 3;
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OVK"));
  QApplication::setOrganizationName(QStringLiteral("OVK"));
  ovk::installLinkedWebView();  // the tests link the web engine
  return RUN_ALL_TESTS();
}
