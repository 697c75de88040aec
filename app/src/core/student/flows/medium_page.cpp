/*
 * Prepares what a web view loads to show one medium: an HTML page built around a media element,
 * the PDF viewer's address over a prepared copy, or the medium's own address. prepareMediumPage
 * picks the path by shape, and for a generated page calls the builder it was given. The three page
 * builders here all pass the address through mediaSourceAttribute first and return an empty page
 * when it is refused, which prepareMediumPage turns into a failure. Local files are addressed
 * through the local media host, so the folder returned with the page has to be served there before
 * the page can load its source.
 */
#include "core/student/flows/medium_page.h"

#include "core/constants/settings.h"
#include "core/platform/webview/local_web_scheme.h"
#include "core/services/pdf_js_assets.h"

#include <QFileInfo>

namespace ovk::student {
namespace {

// The class on body selects the layout, so buildPlayerPage has to write "video" or "audio" there.
// Over a video the speed control stays transparent until the pointer is over the page, its menu is
// open or the focus is inside it, which keeps it reachable by keyboard. The menu drops below the
// pill unless the script adds "up", which anchors it above instead.
constexpr char kStyle[] = R"CSS(
html, body { margin: 0; padding: 0; width: 100%; height: 100%; overflow: hidden; }
body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; }
body.video { background: #000; }
body.video #m { display: block; width: 100%; height: 100%; max-height: 100vh; object-fit: contain;
  background: #000; }
body.audio { background: #f5f5f7; display: flex; flex-direction: column; align-items: center;
  justify-content: center; gap: 32px; padding: 32px 24px; box-sizing: border-box; }
.disc { width: 220px; height: 220px; border-radius: 50%; background: #1F3463; flex-shrink: 0;
  box-shadow: 0 10px 30px rgba(31, 52, 99, 0.35); display: flex; align-items: center;
  justify-content: center; color: #fff; font-size: 120px; line-height: 1; }
body.audio #m { width: min(480px, 92vw); flex-shrink: 0; }
#speedHost { position: relative; font: 600 12px system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; }
body.video #speedHost { position: absolute; top: 12px; right: 12px; z-index: 2; opacity: 0;
  transition: opacity 150ms ease; }
body.video:hover #speedHost, #speedHost.open, #speedHost:focus-within { opacity: 1; }
#speed { display: flex; align-items: center; gap: 6px; padding: 6px 12px; border: 0; border-radius: 999px;
  background: rgba(17, 24, 39, 0.72); color: #fff; font: inherit; cursor: pointer; }
#speed svg { width: 14px; height: 14px; }
#speedMenu { display: none; position: absolute; right: 0; top: calc(100% + 6px); min-width: 132px;
  padding: 4px 0; background: #fff; border-radius: 8px; box-shadow: 0 8px 24px rgba(0, 0, 0, 0.25); }
#speedHost.open #speedMenu { display: block; }
#speedHost.up #speedMenu { top: auto; bottom: calc(100% + 6px); }
#speedMenu [data-speed] { display: block; width: 100%; padding: 8px 14px; border: 0; background: none;
  color: #111827; text-align: left; font: 400 13px system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
  cursor: pointer; white-space: nowrap; }
#speedMenu [data-speed]:hover { background: #f3f4f6; }
#speedMenu [data-speed].current { font-weight: 700; color: #7f1d1d; }
)CSS";

constexpr char kSpeedControl[] = R"HTML(
<div id="speedHost">
  <button id="speed" type="button" aria-label="Playback speed" aria-haspopup="menu" aria-expanded="false"
          aria-controls="speedMenu">
    <svg viewBox="0 0 16 16" aria-hidden="true"><circle cx="8" cy="8" r="6" fill="none" stroke="currentColor"
      stroke-width="1.6" stroke-dasharray="2.2 1.8"/><path d="M8 8 L11 5.5" stroke="currentColor"
      stroke-width="1.6" stroke-linecap="round"/></svg>
    <span id="speedLbl">1x</span>
  </button>
  <div id="speedMenu" role="menu" aria-hidden="true" aria-label="Playback speed">
    <button type="button" role="menuitemradio" aria-checked="false" data-speed="0.5">0.5x</button>
    <button type="button" role="menuitemradio" aria-checked="false" data-speed="0.75">0.75x</button>
    <button type="button" role="menuitemradio" aria-checked="false" data-speed="1" class="normal">1x &middot; Normal</button>
    <button type="button" role="menuitemradio" aria-checked="false" data-speed="1.25">1.25x</button>
    <button type="button" role="menuitemradio" aria-checked="false" data-speed="1.5">1.5x</button>
    <button type="button" role="menuitemradio" aria-checked="false" data-speed="1.75">1.75x</button>
    <button type="button" role="menuitemradio" aria-checked="false" data-speed="2">2x</button>
  </div>
</div>
)HTML";

// Reports: the first time update at once, then one per more than 5 s of
// playing, one per pause and "completed" at the end. A post before the
// channel is up is dropped rather than breaking the page.
constexpr char kScript[] = R"JS(
(function () {
  var m = document.getElementById('m');
  if (!m) return;
  function post(type) {
    try {
      var t = m.currentTime, d = m.duration;
      window.ovk.postMessage(JSON.stringify({
        type: type,
        position: isFinite(t) ? t : 0,
        duration: (isFinite(d) && d > 0) ? d : null
      }));
    } catch (e) {}
  }
  var lastReport = 0;
  m.addEventListener('timeupdate', function () {
    var now = Date.now();
    if (now - lastReport > 5000) { lastReport = now; post('progress'); }
  });
  m.addEventListener('pause', function () { post('progress'); });
  m.addEventListener('ended', function () { post('completed'); });

  var host = document.getElementById('speedHost');
  var pill = document.getElementById('speed');
  var label = document.getElementById('speedLbl');
  var menu = document.getElementById('speedMenu');
  if (!host || !pill || !label || !menu) return;
  var entries = Array.prototype.slice.call(menu.querySelectorAll('[data-speed]'));
  function rateText(r) {
    return (Math.round(r) === r ? String(r) : r.toFixed(2).replace(/0+$/, '').replace(/\.$/, '')) + 'x';
  }
  function mark() {
    var rate = m.playbackRate || 1;
    entries.forEach(function (e) {
      var on = Math.abs(parseFloat(e.getAttribute('data-speed')) - rate) < 0.001;
      e.classList.toggle('current', on);
      e.setAttribute('aria-checked', on ? 'true' : 'false');
    });
    label.textContent = rateText(rate);
  }
  function open() {
    mark();
    host.classList.add('open');
    // Below the pill unless the view ends first; then above it.
    host.classList.remove('up');
    if (menu.getBoundingClientRect().bottom > window.innerHeight) host.classList.add('up');
    pill.setAttribute('aria-expanded', 'true');
    menu.setAttribute('aria-hidden', 'false');
  }
  function close() {
    host.classList.remove('open');
    pill.setAttribute('aria-expanded', 'false');
    menu.setAttribute('aria-hidden', 'true');
  }
  pill.addEventListener('click', function (ev) {
    ev.stopPropagation();
    if (host.classList.contains('open')) close(); else open();
  });
  entries.forEach(function (e) {
    e.addEventListener('click', function (ev) {
      ev.stopPropagation();
      var rate = parseFloat(e.getAttribute('data-speed'));
      if (isFinite(rate) && rate > 0) m.playbackRate = rate;
      mark();
      close();
    });
  });
  document.addEventListener('click', function (ev) { if (!host.contains(ev.target)) close(); });
  document.addEventListener('keydown', function (ev) { if (ev.key === 'Escape') close(); });
  mark();
})();
)JS";

// The host is required because a text such as "http:" carries an accepted scheme but names nothing
// to load.
bool isWebAddress(const QUrl& address) {
  const QString scheme = address.scheme().toLower();
  return address.isValid() && !address.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Titled and worded alike: screens show one or the other.
Failed failedWith(const QString& text) { return Failed{ErrorModel::titled(text, text)}; }

}  // namespace

// Goes from the most specific words to the most general: the message, then the error's own text,
// then the title. An empty message or title counts as absent, so the fixed sentence is the last
// resort.
QString mediumFailureText(const ErrorModel& error) {
  if (error.message && !error.message->isEmpty()) return *error.message;
  if (const QString* text = error.errorsText()) return *text;
  if (error.title && !error.title->isEmpty()) return *error.title;
  return QStringLiteral("Something went wrong.");
}

// setPath takes the name as plain, undecoded text, so characters with a meaning in an address stay
// part of the path: "a#1.mp4" is written as /a%231.mp4 when encoded, not cut at the "#". Passing a
// name that is already percent-encoded would encode it twice.
QUrl localMediaAddress(const QString& fileName) {
  QUrl address;
  address.setScheme(QString::fromLatin1(kLocalWebScheme));
  address.setHost(settings().localMediaHost);
  address.setPath(QLatin1Char('/') + fileName);
  return address;
}

std::optional<QString> mediaSourceAttribute(const QUrl& address) {
  // Scheme and host both have to match, so an address of the local scheme under another host is
  // refused. The comparison ignores case because neither part of an address is case-sensitive.
  const bool localMedia =
      address.isValid() &&
      address.scheme().compare(QLatin1String(kLocalWebScheme), Qt::CaseInsensitive) == 0 &&
      address.host().compare(settings().localMediaHost, Qt::CaseInsensitive) == 0;
  if (!isWebAddress(address) && !localMedia) return std::nullopt;
  // Fully encoded, the address holds no quote or angle bracket; "&" still
  // starts a character reference in an attribute and is escaped.
  return address.toString(QUrl::FullyEncoded).toHtmlEscaped();
}

// Only `audio` gets the audio layout; notes, readNotes and none fall through to the video element.
// Both variants must keep the id "m", by which the style sheet and the script find the element.
QString buildPlayerPage(const QUrl& address, MediaKind kind) {
  const auto source = mediaSourceAttribute(address);
  if (!source) return {};
  const bool audio = kind == MediaKind::audio;
  QString body;
  if (audio) {
    body = QStringLiteral(
               "<div class=\"disc\" aria-hidden=\"true\">&#9835;</div>\n"
               "<audio id=\"m\" controls preload=\"metadata\" controlslist=\"noplaybackrate\" src=\"") +
           *source + QStringLiteral("\"></audio>\n") + QString::fromUtf8(kSpeedControl);
  } else {
    // "noplaybackrate" asks the browser to leave its own speed entry out of the controls, so that
    // the page's speed control is the one place to change the rate.
    body = QStringLiteral(
               "<video id=\"m\" controls preload=\"metadata\" controlslist=\"noplaybackrate\" "
               "disablepictureinpicture playsinline src=\"") +
           *source + QStringLiteral("\"></video>\n") + QString::fromUtf8(kSpeedControl);
  }
  // The script stands last in the body because it runs as soon as it is parsed and looks up the
  // media element and the speed control at once. Placed in the head it would find no "m" and
  // return without adding a listener.
  return QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<style>") +
         QString::fromUtf8(kStyle) + QStringLiteral("</style></head>\n<body class=\"") +
         (audio ? QStringLiteral("audio") : QStringLiteral("video")) + QStringLiteral("\">\n") + body +
         QStringLiteral("<script>") + QString::fromUtf8(kScript) +
         QStringLiteral("</script>\n</body></html>\n");
}

// Unlike buildPlayerPage, this page has no script and no speed control, so it posts no playback
// reports and keeps the browser's own controls unrestricted.
QString audioHtml(const QUrl& address) {
  const auto source = mediaSourceAttribute(address);
  if (!source) return {};
  return QStringLiteral(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<style>html,body{margin:0;height:100%;background:#f5f5f7;}"
             "body{display:flex;flex-direction:column;align-items:center;justify-content:center;gap:32px;"
             "padding:32px 24px;box-sizing:border-box;font-family:sans-serif;}"
             ".disc{width:220px;height:220px;border-radius:50%;background:#1F3463;color:#fff;display:flex;"
             "align-items:center;justify-content:center;font-size:120px;line-height:1;"
             "box-shadow:0 8px 24px rgba(0,0,0,.25);flex:none;}"
             "audio{width:min(480px,92%);flex-shrink:0;}</style></head><body>"
             "<div class=\"disc\" aria-hidden=\"true\">&#9835;</div>"
             "<audio controls autoplay preload=\"metadata\" src=\"") +
         *source + QStringLiteral("\"></audio></body></html>");
}

QString promotionPage(const QUrl& address, bool video) {
  const auto source = mediaSourceAttribute(address);
  if (!source) return {};
  // One word serves as body class, opening tag and closing tag, so the style rules and the element
  // cannot disagree. It has to remain a valid HTML element name.
  const QString kind = video ? QStringLiteral("video") : QStringLiteral("audio");
  QString page = QStringLiteral(
      "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<style>\n"
      "html, body { margin: 0; height: 100%; }\n"
      "body.video { background: #000; display: flex; align-items: center; justify-content: center; }\n"
      "body.video video { width: 100%; height: 100%; background: #000; max-height: 100vh; }\n"
      "body.audio { background: #f5f5f7; display: flex; flex-direction: column; align-items: center; "
      "justify-content: center; gap: 32px; padding: 32px 24px; box-sizing: border-box; }\n"
      "body.audio audio { width: min(480px, 92%); flex-shrink: 0; }\n"
      "body.audio .album { width: 220px; height: 220px; border-radius: 50%; background: #1F3463; color: "
      "#fff; display: flex; align-items: center; justify-content: center; box-shadow: 0 10px 28px "
      "rgba(0,0,0,0.18); flex-shrink: 0; }\n"
      "</style>\n</head>\n");
  page += QStringLiteral("<body class=\"") + kind + QStringLiteral("\">\n");
  if (!video) {
    page += QStringLiteral(
        "<div class=\"album\" aria-hidden=\"true\"><svg viewBox=\"0 0 24 24\" width=\"120\" height=\"120\" "
        "fill=\"currentColor\"><path d=\"M12 3v10.55c-.59-.34-1.27-.55-2-.55-1.66 0-3 1.34-3 3s1.34 3 3 3 "
        "3-1.34 3-3V7h4V3h-5z\"/></svg></div>\n");
  }
  page += u'<' + kind + QStringLiteral(" controls autoplay preload=\"metadata\" src=\"") + *source +
          QStringLiteral("\"></") + kind + QStringLiteral(">\n</body>\n</html>\n");
  return page;
}

// The parameters are taken by value because the coroutine still reads them after it has been
// suspended, when a caller's temporaries may be gone.
QCoro::Task<ResultError<MediumPage>> prepareMediumPage(MediaSource source, MediumShape shape, QString pdfName,
                                                       MediaPageBuilder build) {
  // Strict parsing makes a malformed address invalid instead of repairing it, and the check below
  // then refuses it. For a local source the location is a file path, so this parse result is not
  // used: the PDF branch passes the path on, and the other shapes replace the address.
  const QUrl remote(source.location, QUrl::StrictMode);
  if (!source.isLocal() && !isWebAddress(remote)) co_return failedWith(medium_text::kNotPlayable);
  MediumPage page;
  if (shape == MediumShape::pdfViewer) {
    // The copy and the viewer's files are made side by side.
    auto preparing = PdfJsAssets::instance().preparePdf(source.location, source.isLocal(), pdfName);
    // Both tasks are already running before the first co_await, so the waits overlap. Both are
    // also awaited before either result is looked at: a failed copy is reported only after the
    // extraction has ended, and when both fail the copy's error is the one returned.
    auto extracting = PdfJsAssets::instance().ensureExtracted();
    ResultError<QString> copy = co_await std::move(preparing);
    ResultError<QString> viewer = co_await std::move(extracting);
    if (!copy) co_return copy.failed();
    if (!viewer) co_return viewer.failed();
    page.viewerFolder = viewer.value();
    page.address = PdfJsAssets::viewerAddress(settings().pdfViewerHost, copy.value());
    co_return Succeed<MediumPage>{std::move(page)};
  }
  QUrl address = remote;
  // The file is split into the folder to serve and the name to ask for: /data/media/a.mp4 gives
  // the folder /data/media and the path /a.mp4. The two belong together, since the address
  // resolves only while that folder is served under the local media host. A remote source leaves
  // the folder empty.
  if (source.isLocal()) {
    const QFileInfo file(source.location);
    page.mediaFolder = file.absolutePath();
    address = localMediaAddress(file.fileName());
  }
  if (shape == MediumShape::mediaPage) {
    // A missing builder and a builder that refuses the address both end as empty HTML. That has to
    // fail here, because an empty `html` in a MediumPage tells the view to load `address`, which
    // is not set in this branch.
    page.html = build ? build(address) : QString();
    if (page.html.isEmpty()) co_return failedWith(medium_text::kNotPlayable);
  } else {
    // `html` stays empty on this path, which is what makes the view load the address itself.
    page.address = address;
  }
  co_return Succeed<MediumPage>{std::move(page)};
}

}  // namespace ovk::student
