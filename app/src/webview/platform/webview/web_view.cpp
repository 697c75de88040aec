/*
 * Shows web pages through a Qt WebEngine profile, page and view that are made on first use and
 * torn down together. Loading or mapping a host triggers that set-up; the load then waits on
 * loadEnded, which the page's loadFinished and the teardown both raise. Only the Local kind gets
 * the scheme handler for mapped folders and the script channel, over which posted values come out
 * as webMessageReceived. For full screen the view is moved into a layer over the window and moved
 * back afterwards, so it must be home again before that layer is deleted.
 */
#include "webview/platform/webview/web_view.h"

#include "webview/platform/webview/local_scheme_handler.h"
#include "webview/platform/webview/web_message_bridge.h"
#include "webview/platform/webview/web_schemes.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcWebView, "ovk.webview", QtWarningMsg)

namespace ovk {
namespace {

// Gives pages `window.ovk.postMessage(value)`; values posted before the
// channel is up are kept and sent once it is.
constexpr char kBridgeScript[] = R"JS(
(function () {
  if (window.ovk) return;
  var pending = [];
  var host = null;
  window.ovk = Object.freeze({
    postMessage: function (value) {
      if (host) host.postMessage(value); else pending.push(value);
    }
  });
  function connect() {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.ovkHost;
      pending.splice(0).forEach(function (value) { host.postMessage(value); });
    });
  }
  if (window.qt && qt.webChannelTransport) connect();
  else document.addEventListener('DOMContentLoaded', connect);
})();
)JS";

// With the library missing the source is empty, so pages still load but have no `window.ovk`.
QString bridgeScriptSource() {
  QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!channelJs.open(QIODevice::ReadOnly)) {
    qCWarning(lcWebView) << "qwebchannel.js is missing from the Qt resources";
    return {};
  }
  // The library comes first because the bridge script calls the QWebChannel constructor it
  // defines.
  return QString::fromUtf8(channelJs.readAll()) + QString::fromUtf8(kBridgeScript);
}

// Refuses every new window and passes console output to the log.
class Page : public QWebEnginePage {
 public:
  Page(QWebEngineProfile* profile, WebView* owner) : QWebEnginePage(profile, owner), _owner(owner) {}

 protected:
  // A null page tells the engine to drop the request; the owner's signal lets the surrounding code
  // react to it.
  QWebEnginePage* createWindow(WebWindowType) override {
    if (_owner) Q_EMIT _owner->popupRefused();
    return nullptr;
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                const QString& source) override {
    qCDebug(lcWebView) << source << line << message;
  }

 private:
  QPointer<WebView> _owner;
};

// Hands one load's end to one waiter (waitForLoad).
class LoadRelay final : public QObject {
  Q_OBJECT

 Q_SIGNALS:
  void ended(bool ok);
};

// Applied to the profile's settings, which its pages inherit.
void applySettings(QWebEngineSettings* s) {
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  // Lets media start from script, without a click in the page first.
  s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  // Without it the video's own full-screen control shows greyed.
  s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
}

}  // namespace

WebView::WebView(Kind kind, QWidget* parent) : WebSurface(parent), _kind(kind) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// Left to QObject, the children would go in the order they were made, the profile before the page
// that uses it; dispose takes them in the order they need.
WebView::~WebView() { dispose(); }

// Loading and host mapping both call this, so an existing page makes it a no-op. After dispose it
// builds everything anew.
void WebView::initialize() {
  if (_page) return;
  registerWebSchemes();
  _profile = new QWebEngineProfile(this);  // private, in memory only
  _profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  _profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  applySettings(_profile->settings());
  if (_kind == Kind::Local) {
    _schemes = new LocalSchemeHandler(this);
    _profile->installUrlSchemeHandler(QByteArray(kLocalWebScheme), _schemes);
  }

  _page = new Page(_profile, this);
  // A colour set before this point was only remembered; it takes effect here.
  _page->setBackgroundColor(_background);
  if (_kind == Kind::Local) {
    _bridge = new WebMessageBridge(this);
    connect(_bridge, &WebMessageBridge::messageReceived, this, &WebView::webMessageReceived);
    _channel = new QWebChannel(this);
    // The bridge script looks the object up as `channel.objects.ovkHost`, so the two names must
    // stay the same.
    _channel->registerObject(QStringLiteral("ovkHost"), _bridge);
    // The transport has to be in the world the script runs in, and that must be the page's own
    // world for page code to see `window.ovk`.
    _page->setWebChannel(_channel, QWebEngineScript::MainWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("ovk-bridge"));
    script.setSourceCode(bridgeScriptSource());
    // Runs before the page's own scripts, so they can post from their first line.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    _page->scripts().insert(script);
  }
  connect(_page, &QWebEnginePage::loadFinished, this, &WebView::loadEnded);
  connect(_page, &QWebEnginePage::fullScreenRequested, this, &WebView::onFullScreenRequested);

  _view = new QWebEngineView(this);
  _view->setPage(_page);
  // The default background has alpha 0, which turns this on; an opaque colour with alpha 255
  // leaves it off.
  _view->setAttribute(Qt::WA_TranslucentBackground, _background.alpha() < 255);
  layout()->addWidget(_view);
}

QWidget* WebView::pageView() const { return _view; }

void WebView::onFullScreenRequested(QWebEngineFullScreenRequest request) {
  request.accept();
  request.toggleOn() ? enterFullScreen() : leaveFullScreen();
}

void WebView::enterFullScreen() {
  if (_fullScreen || !_view) return;
  QWidget* top = window();
  // A layer over the whole window takes the page meanwhile; this surface
  // keeps its place in its page, empty, for the page's return.
  _fullScreen = new QWidget(top);
  _fullScreen->setObjectName(QStringLiteral("web-full-screen"));
  _fullScreen->setAutoFillBackground(true);
  QPalette black = _fullScreen->palette();
  black.setColor(QPalette::Window, Qt::black);
  _fullScreen->setPalette(black);
  auto* layout = new QVBoxLayout(_fullScreen);
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding the view to this layout also reparents it, which takes it out of the surface's own
  // layout.
  layout->addWidget(_view);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), _fullScreen);
  escape->setContext(Qt::WindowShortcut);
  // Escape only asks the page to leave. The page answers with a full-screen request that is
  // toggled off, and that runs leaveFullScreen, so page and window stay in step.
  connect(escape, &QShortcut::activated, this, [this] {
    if (_page) _page->triggerAction(QWebEnginePage::ExitFullScreen);
  });
  _fullScreen->setGeometry(top->rect());
  _fullScreen->show();
  _fullScreen->raise();
  // Installed before the state change, so the resize it brings already reaches eventFilter.
  top->installEventFilter(this);
  // Kept for the way back: a window that was maximized returns to maximized, not to its normal
  // size.
  _windowStateBefore = top->windowState();
  top->setWindowState(_windowStateBefore | Qt::WindowFullScreen);
  _view->setFocus();
  Q_EMIT fullScreenChanged(true);
}

void WebView::leaveFullScreen() {
  if (!_fullScreen) return;
  QWidget* top = window();
  top->removeEventFilter(this);
  if (_view) {
    // Must come before the layer is deleted, or the view, then its child, would be deleted with
    // it.
    layout()->addWidget(_view);
    _view->setFocus();
  }
  delete _fullScreen;
  _fullScreen = nullptr;
  top->setWindowState(_windowStateBefore);
  Q_EMIT fullScreenChanged(false);
}

bool WebView::eventFilter(QObject* watched, QEvent* event) {
  // The layer follows the window's size (it goes to full screen after the layer is made).
  if (_fullScreen && watched == window() && event->type() == QEvent::Resize)
    _fullScreen->setGeometry(window()->rect());
  return WebSurface::eventFilter(watched, event);
}

void WebView::setBackgroundColor(const QColor& color) {
  _background = color;
  if (_page) _page->setBackgroundColor(color);
}

// A Remote view has no scheme handler, so it is turned away before _schemes is used. Mapping a
// host again replaces its folder and leaves one entry in the list.
bool WebView::mapVirtualHost(const QString& host, const QString& folder) {
  if (_kind != Kind::Local) return false;
  initialize();
  if (!_schemes->mapHost(host, folder)) return false;
  if (!_mappedHosts.contains(host, Qt::CaseInsensitive)) _mappedHosts << host.toLower();
  return true;
}

QCoro::Task<bool> WebView::loadUrl(const QUrl& url) {
  initialize();
  const QUrl target = _kind == Kind::Local ? toWebViewUrl(url, _mappedHosts) : url;
  if (_kind == Kind::Remote && target.scheme() != QLatin1String("https") &&
      target.scheme() != QLatin1String("http"))
    co_return false;
  _page->load(target);
  // The task runs at once up to its first suspension, so its relay is connected before the event
  // loop can deliver the load's end.
  co_return co_await waitForLoad();
}

QCoro::Task<bool> WebView::loadHtml(const QString& html, const QUrl& baseUrl) {
  initialize();
  _page->setHtml(html, _kind == Kind::Local ? toWebViewUrl(baseUrl, _mappedHosts) : baseUrl);
  co_return co_await waitForLoad();
}

QCoro::Task<bool> WebView::waitForLoad() {
  // loadEnded also fires (false) on dispose, so no waiter is left hanging. A
  // signal's waiter is woken by a call queued to the sender, which a view
  // deleted right after its dispose would drop: the waiter listens through a
  // relay of its own, and wakes once the deleting code has returned.
  LoadRelay relay;
  connect(this, &WebView::loadEnded, &relay, &LoadRelay::ended);
  const bool ok = co_await qCoro(&relay, &LoadRelay::ended);
  co_return ok;
}

QUrl WebView::url() const { return _page ? _page->url() : QUrl(); }

// Does nothing without a page, so the destructor can follow an explicit call.
void WebView::dispose() {
  if (!_page) return;
  leaveFullScreen();
  // The page goes before its profile, the view before the page.
  delete _view;
  _view = nullptr;
  QWebEnginePage* page = _page;
  // Cleared before the delete, so isInitialized() and url() already report no page while it is
  // being destroyed.
  _page = nullptr;
  // Keeps signals of the dying page away from this view; waiters get their end from the emit
  // below.
  disconnect(page, nullptr, this, nullptr);
  delete page;
  delete _channel;
  _channel = nullptr;
  delete _bridge;
  _bridge = nullptr;
  delete _profile;
  _profile = nullptr;
  // The profile does not own its handler, so the handler is deleted here, after the profile that
  // refers to it.
  delete _schemes;
  _schemes = nullptr;
  // The folders went with the handler, so hosts must be mapped again after a new initialize.
  _mappedHosts.clear();
  // Comes last, so a listener finds the view fully torn down.
  Q_EMIT loadEnded(false);
}

}  // namespace ovk

#include "web_view.moc"
