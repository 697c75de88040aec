#pragma once

#include "core/errors/result_error.h"
#include "core/services/offline_media/media_resolver.h"
#include "core/student/flows/media_messages.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ovk::student {

// What the web view shows of one lesson medium, for every screen that shows
// one (the player, the topic browser's media pane, the legacy PDF viewer): the
// medium resolved to its offline copy or its address, a PDF prepared for the
// viewer, and the page or address to load, with one escaping of the address.

// The texts of a medium that cannot be shown, one set for every screen.
namespace medium_text {
inline const QString kNoWebView = QStringLiteral("The web view could not be loaded.");
inline const QString kViewerNotServed = QStringLiteral("The PDF viewer could not be served.");
inline const QString kFileNotServed = QStringLiteral("The downloaded file could not be served.");
inline const QString kNotPlayable = QStringLiteral("This media address cannot be played.");
inline const QString kPageDidNotLoad = QStringLiteral("The media page did not load.");
}  // namespace medium_text

// A failure's words as a medium's screen shows them.
QString mediumFailureText(const ErrorModel& error);

// The page's address of a file served by the local media host: the web
// view's own form of "https://<localMediaHost>/<fileName>" (the engine's
// local scheme, web_schemes.h), which a page can fetch.
QUrl localMediaAddress(const QString& fileName);

// The address as it may stand in a generated page's double-quoted source
// attribute: only http(s) addresses with a host and the web view's own
// addresses of the local media host; nothing for anything else. The address
// is written fully encoded and HTML-escaped, so it cannot leave the attribute.
std::optional<QString> mediaSourceAttribute(const QUrl& address);

// The player's page: one self-contained HTML5 document with the media element
// "m" (the audio layout for `audio`, the video layout for every other kind),
// the speed control and the script that posts playback reports through
// `window.ovk.postMessage`. Empty when the address is refused.
QString buildPlayerPage(const QUrl& address, MediaKind kind);

// The topic browser's audio page: the album disc over an audio element that
// starts at once. Empty when the address is refused.
QString audioHtml(const QUrl& address);

// A promotion's page: a video or an audio element that starts at once.
// Empty when the address is refused.
QString promotionPage(const QUrl& address, bool video);

// What a web view loads: `html` when it is not empty, else `address`; and the
// folders its virtual hosts must serve for it.
struct MediumPage {
  QUrl address;
  QString html;
  QString mediaFolder;   // served under the local media host; empty: none
  QString viewerFolder;  // the PDF viewer, served under its host; empty: none
};

// How a medium is put on the page.
enum class MediumShape {
  pdfViewer,  // the PDF viewer over a prepared copy of the file
  mediaPage,  // a generated page around a media element
  ownAddress  // the file's own address
};

// Builds a generated page around a media element's address; empty: refused.
using MediaPageBuilder = std::function<QString(const QUrl& address)>;

// The page that shows `source` in `shape`. A PDF is copied (local) or fetched
// into the viewer's cache under `pdfName`; `build` makes the media page. The
// task starts at once, so the caller can start its web view meanwhile.
QCoro::Task<ResultError<MediumPage>> prepareMediumPage(MediaSource source, MediumShape shape, QString pdfName,
                                                       MediaPageBuilder build = {});

}  // namespace ovk::student
