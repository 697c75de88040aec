#include "webview/platform/webview/web_schemes.h"

#include <QStringList>
#include <QWebEngineUrlScheme>

namespace ovk {

void registerWebSchemes() {
  static bool registered = false;  // Qt warns on a second registration
  if (registered) return;
  registered = true;
  QWebEngineUrlScheme scheme{QByteArray(kLocalWebScheme)};
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  // Secure: pages on it are a secure context, as their https originals.
  // CORS-enabled: the PDF viewer fetches its document from its own origin;
  // other origins still cannot read it (no Access-Control header is sent).
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl toWebViewUrl(const QUrl& url, const QStringList& hosts) {
  if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0) return url;
  const QString host = url.host().toLower();
  if (host.isEmpty()) return url;
  if (!hosts.contains(host, Qt::CaseInsensitive)) return url;
  QUrl mapped = url;
  mapped.setScheme(QString::fromLatin1(kLocalWebScheme));
  mapped.setPort(-1);
  return mapped;
}

}  // namespace ovk
