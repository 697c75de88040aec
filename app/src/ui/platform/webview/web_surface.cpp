#include "ui/platform/webview/web_surface.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QtGui/private/qopenglcontext_p.h>

Q_LOGGING_CATEGORY(lcWebSurface, "ovk.websurface", QtWarningMsg)

namespace ovk {
namespace {

// The module's one entry point (web_view_module.cpp).
using ModuleMaker = WebSurface* (*)(int kind, QWidget* parent);
constexpr char kModuleName[] = "ovk_webview_module";
constexpr char kModuleEntry[] = "ovk_make_web_surface";

WebSurface::Maker& installedMaker() {
  static WebSurface::Maker maker;
  return maker;
}

// The web engine loaded after the application object needs the OpenGL
// context every view shares, which it would otherwise make at start-up.
void ensureGlobalShareContext() {
  if (qt_gl_global_share_context()) return;
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  if (!context->create()) qCWarning(lcWebSurface) << "no OpenGL share context for the web engine";
  qt_gl_set_global_share_context(context);
}

// Loads the module once, next to the executable; null when it is missing or
// does not load (the reason is logged).
ModuleMaker loadModule() {
  static const ModuleMaker maker = []() -> ModuleMaker {
    ensureGlobalShareContext();
    QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kModuleName)));
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    auto entry = reinterpret_cast<ModuleMaker>(module.resolve(kModuleEntry));
    if (!entry) qCWarning(lcWebSurface) << "the web view cannot be loaded:" << module.errorString();
    return entry;  // the module stays loaded for the life of the process
  }();
  return maker;
}

}  // namespace

WebSurface* WebSurface::create(Kind kind, QWidget* parent) {
  if (const auto& maker = installedMaker()) return maker(kind, parent);
  const ModuleMaker entry = loadModule();
  return entry ? entry(static_cast<int>(kind), parent) : nullptr;
}

void WebSurface::setMaker(Maker maker) { installedMaker() = std::move(maker); }

}  // namespace ovk
