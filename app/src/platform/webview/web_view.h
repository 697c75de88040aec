#pragma once

#include "platform/webview/web_surface.h"

#include <QStringList>

class QWebChannel;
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

 private:
  QCoro::Task<bool> waitForLoad();

  Kind _kind;
  QColor _background = Qt::transparent;
  QWebEngineProfile* _profile = nullptr;
  QWebEnginePage* _page = nullptr;
  QWebEngineView* _view = nullptr;
  LocalSchemeHandler* _schemes = nullptr;
  QWebChannel* _channel = nullptr;
  WebMessageBridge* _bridge = nullptr;
  QStringList _mappedHosts;
};

// Makes `WebSurface::create` build WebViews of this binary (tests and the
// web view module link the engine).
void installLinkedWebView();

}  // namespace ovk
