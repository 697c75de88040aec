// The entry point of the web view module the application loads at run time
// (see WebSurface::create). Everything else it needs comes from the
// application itself.
#include "webview/platform/webview/web_view.h"

extern "C" Q_DECL_EXPORT ovk::WebSurface* ovk_make_web_surface(int kind, QWidget* parent) {
  return new ovk::WebView(static_cast<ovk::WebSurface::Kind>(kind), parent);
}
