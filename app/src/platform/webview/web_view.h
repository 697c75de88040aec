#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace ovk {

class LocalSchemeHandler;
class WebMessageBridge;

// The embedded web view the media pages and the PDF viewer run in.
//
// Each view has its own private (in-memory) web profile. A `Local` view maps
// virtual host names to local folders (served over the local scheme, see
// web_schemes.h) and gives every page `window.ovk.postMessage(value)`, whose
// values arrive as `webMessageReceived`. A `Remote` view is for third-party
// pages (checkout, promotions): it cannot reach the local scheme and has no
// message channel. Pages can never open windows (popups are refused).
class WebView : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Local, Remote };

  explicit WebView(Kind kind = Kind::Local, QWidget* parent = nullptr);
  ~WebView() override;

  // Creates the profile, page and view; later calls do nothing.
  void initialize();
  bool isInitialized() const { return _page != nullptr; }
  Kind kind() const { return _kind; }

  // Fully transparent by default; the page shows through to the parent.
  void setBackgroundColor(const QColor& color);

  // Serves `folder` under "https://<host>/" in this view (Local views only);
  // false when the folder does not exist or the view is Remote.
  bool mapVirtualHost(const QString& host, const QString& folder);

  // Loads an address (a virtual host's https address is carried over to the
  // local scheme) or an HTML document; true when the page loaded. An earlier
  // load still running is replaced.
  QCoro::Task<bool> loadUrl(const QUrl& url);
  QCoro::Task<bool> loadHtml(const QString& html, const QUrl& baseUrl = {});

  // Drops the page and its profile; the view shows nothing afterwards and
  // waiting loads end with false. Called by the destructor too.
  void dispose();

  // For tests and diagnostics: the current page (null before initialize).
  QWebEnginePage* page() const { return _page; }
  QUrl url() const;

 Q_SIGNALS:
  // A value a page posted: a QString for a text, a QVariantMap for an object.
  void webMessageReceived(const QVariant& message);
  // A page asked for a new window and was refused.
  void popupRefused();
  void loadEnded(bool ok);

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

}  // namespace ovk
