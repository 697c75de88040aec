#pragma once

#include "constants/settings.h"

#include <QString>
#include <QUrl>

namespace ovk {

// Registers the local scheme with Qt WebEngine, once; must run before the
// first web profile is made, when Qt locks its schemes. The first web view
// calls it (so the start-up needs no web engine); later calls do nothing.
void registerWebSchemes();

// The one place where a page address is mapped for the web view:
// "https://<host>/<path>?<query>" of a virtual host (the settings
// `pdfViewerHost` and `localMediaHost`, or one of `extraHosts`) becomes
// "ovk-local://<host>/<path>?<query>"; every other address is returned as
// it is.
QUrl toWebViewUrl(const QUrl& url, const QStringList& extraHosts = {});

}  // namespace ovk
