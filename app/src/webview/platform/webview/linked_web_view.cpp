/*
 * Has WebSurface build its surfaces as this binary's own WebView.
 */
#include "webview/platform/webview/web_view.h"

namespace ovk {

void installLinkedWebView() {
  WebSurface::setMaker([](WebSurface::Kind kind, QWidget* parent) { return new WebView(kind, parent); });
}

}  // namespace ovk
