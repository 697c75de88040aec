#pragma once

#include "student/flows/media_messages.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace ovk::student {

// The page's address of a file served by the local media host: the web
// view's own form of "https://<localMediaHost>/<fileName>" (the engine's
// local scheme, web_schemes.h), which a page can fetch.
QUrl localMediaAddress(const QString& fileName);

// The address as it may stand in the player page's source attribute: only
// http(s) addresses with a host and the web view's own addresses of the
// local media host; nothing for anything else. Double quotes and angle
// brackets are percent-encoded, so the address cannot leave the attribute.
std::optional<QString> playerPageAddress(const QUrl& address);

// The generated player page: one self-contained HTML5 document with the
// media element "m" (the audio layout for `audio`, the video layout for every
// other kind), the speed control and the script that posts playback reports
// through `window.ovk.postMessage`. Empty when the address is refused.
QString buildPlayerPage(const QUrl& address, MediaKind kind);

}  // namespace ovk::student
