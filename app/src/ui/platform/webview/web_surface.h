#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace ovk {

// What a screen sees of an embedded web view: the media pages, the PDF viewer
// and third-party pages run in one. The web engine itself lives in a module
// the application loads on the first `create` (linking it would cost every
// start-up its OpenGL stack and libraries); tests link it and install its
// maker directly (`installLinkedWebView()` in web_view.h).
//
// A `Local` surface maps virtual host names to local folders and gives every
// page `window.ovk.postMessage(value)`, whose values arrive as
// `webMessageReceived`. A `Remote` surface is for third-party pages: it cannot
// reach local folders and has no message channel. Pages never open windows.
class WebSurface : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Local, Remote };

  using Maker = std::function<WebSurface*(Kind kind, QWidget* parent)>;

  // A new surface, or null when the web engine cannot be loaded (screens then
  // say so in place of the page). The first call loads the engine.
  [[nodiscard]] static WebSurface* create(Kind kind, QWidget* parent = nullptr);
  // Replaces how surfaces are made (tests, the linked engine); an empty maker
  // brings back loading the module.
  static void setMaker(Maker maker);

  // Creates the page; later calls do nothing.
  virtual void initialize() = 0;
  virtual bool isInitialized() const = 0;
  virtual Kind kind() const = 0;

  // Fully transparent by default; the page shows through to the parent.
  virtual void setBackgroundColor(const QColor& color) = 0;

  // Serves `folder` under "https://<host>/" (Local surfaces only); false when
  // the folder does not exist or the surface is Remote.
  virtual bool mapVirtualHost(const QString& host, const QString& folder) = 0;

  // Loads an address or an HTML document; true when the page loaded. An
  // earlier load still running is replaced.
  virtual QCoro::Task<bool> loadUrl(const QUrl& url) = 0;
  virtual QCoro::Task<bool> loadHtml(const QString& html, const QUrl& baseUrl = {}) = 0;

  // Drops the page; the surface shows nothing afterwards and waiting loads end
  // with false.
  virtual void dispose() = 0;

  virtual QUrl url() const = 0;

 Q_SIGNALS:
  // A value a page posted: a QString for a text, a QVariantMap for an object.
  void webMessageReceived(const QVariant& message);
  // A page asked for a new window and was refused.
  void popupRefused();
  void loadEnded(bool ok);

 protected:
  using QWidget::QWidget;
};

}  // namespace ovk
