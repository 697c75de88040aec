/*
 * Resolves the installation's settings from environment variables with build-time fallbacks, and
 * judges whether the API address can be used. Loading does not validate: settings() hands out
 * whatever was resolved, and validate has to be called separately.
 */
#include "core/constants/settings.h"

#include "core/constants/build_settings.h"

#include <QHostAddress>
#include <QUrl>
#include <QtGlobal>

namespace ovk {
namespace {

QString fromEnv(const char* name, const char* fallback) {
  const QByteArray value = qgetenv(name);
  // An unset variable and an empty one both give the fallback, so a build value cannot be blanked
  // with an empty variable.
  return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(value).trimmed();
}

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

}  // namespace

QString normalizedBaseUrl(const QString& url) {
  QString out = url.trimmed();
  while (out.endsWith(QLatin1Char('/'))) out.chop(1);
  return out;
}

Settings Settings::fromEnvironment() {
  Settings s;
  s.apiBaseUrl = normalizedBaseUrl(fromEnv("OVK_API_BASE_URL", OVK_BUILD_API_BASE_URL));
  s.mpesaBusinessNumber = fromEnv("OVK_MPESA_BUSINESS_NUMBER", OVK_BUILD_MPESA_BUSINESS_NUMBER);
  s.pdfViewerHost = fromEnv("OVK_PDF_VIEWER_HOST", OVK_BUILD_PDF_VIEWER_HOST);
  s.localMediaHost = fromEnv("OVK_LOCAL_MEDIA_HOST", OVK_BUILD_LOCAL_MEDIA_HOST);
  return s;
}

QString Settings::validate() const {
  const QUrl url(apiBaseUrl, QUrl::StrictMode);
  // An address without a scheme, such as "localhost:8080", has no host part and is refused here.
  if (!url.isValid() || url.host().isEmpty()) {
    return QStringLiteral("The API base URL \"%1\" is not a valid address.").arg(apiBaseUrl);
  }
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return {};
  if (scheme == QLatin1String("http") && isLoopbackHost(url.host())) return {};
  return QStringLiteral(
             "The API base URL \"%1\" must use https (plain http is allowed only for a loopback host).")
      .arg(apiBaseUrl);
}

const Settings& settings() {
  // Later changes to the environment have no effect, and the initialisation of a local static is
  // thread-safe.
  static const Settings instance = Settings::fromEnvironment();
  return instance;
}

}  // namespace ovk
