#pragma once

#include "core/platform/webview/local_web_scheme.h"

#include <QString>
#include <QUrl>

namespace ovk {

// Registers the local scheme with Qt WebEngine, once; must run before the
// first web profile is made, when Qt locks its schemes. The first web view
// calls it (so the start-up needs no web engine); later calls do nothing.
void registerWebSchemes();

// The one place where a page address is mapped for the web view:
// "https://<host>/<path>?<query>" of a virtual host (one of `hosts`, the
// hosts the view serves) becomes "ovk-local://<host>/<path>?<query>"; every
// other address is returned as it is.
QUrl toWebViewUrl(const QUrl& url, const QStringList& hosts);

}  // namespace ovk
