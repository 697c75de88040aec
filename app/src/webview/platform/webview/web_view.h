#pragma once

#include "ui/platform/webview/web_surface.h"

#include <QPointer>
#include <QStringList>

class QWebChannel;
class QWebEngineFullScreenRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace ovk {

class LocalSchemeHandler;
class WebMessageBridge;

// The web surface on Qt WebEngine. Each view has its own private (in-memory)
// web profile; local folders are served over the local scheme (see
// web_schemes.h), the message channel is a QWebChannel.
class WebView final : public WebSurface {
  Q_OBJECT
 public:
  explicit WebView(Kind kind = Kind::Local, QWidget* parent = nullptr);
  ~WebView() override;

  void initialize() override;
  bool isInitialized() const override { return _page != nullptr; }
  Kind kind() const override { return _kind; }
  void setBackgroundColor(const QColor& color) override;
  bool mapVirtualHost(const QString& host, const QString& folder) override;
  QCoro::Task<bool> loadUrl(const QUrl& url) override;
  QCoro::Task<bool> loadHtml(const QString& html, const QUrl& baseUrl = {}) override;
  void dispose() override;
  QUrl url() const override;

  // For tests and diagnostics: the current page (null before initialize).
  QWebEnginePage* page() const { return _page; }

  // A page element (a video's full-screen control) fills the window, which
  // goes to full screen; Escape or the page itself brings it back.
  bool isFullScreen() const { return !_fullScreen.isNull(); }
  // Where the page is drawn: inside this view, or over the window in full screen.
  QWidget* pageView() const;

 Q_SIGNALS:
  void fullScreenChanged(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<bool> waitForLoad();
  void onFullScreenRequested(QWebEngineFullScreenRequest request);
  void enterFullScreen();
  void leaveFullScreen();

  Kind _kind;
  QColor _background = Qt::transparent;
  QWebEngineProfile* _profile = nullptr;
  QWebEnginePage* _page = nullptr;
  // Guarded: in full screen the view lives in a layer of the window, which
  // may go first when the window closes.
  QPointer<QWebEngineView> _view;
  LocalSchemeHandler* _schemes = nullptr;
  QWebChannel* _channel = nullptr;
  WebMessageBridge* _bridge = nullptr;
  QStringList _mappedHosts;
  QPointer<QWidget> _fullScreen;  // the layer over the window that holds the page meanwhile
  Qt::WindowStates _windowStateBefore;
};

// Makes `WebSurface::create` build WebViews of this binary (tests and the
// web view module link the engine).
void installLinkedWebView();

}  // namespace ovk
