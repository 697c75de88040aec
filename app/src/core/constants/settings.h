#pragma once

#include <QString>

#include <optional>

namespace ovk {

// The installation's settings: baked in at build time, each overridable at
// start-up by its OVK_ environment variable (named beside each field).
// Nothing else sets them: the program reads neither arguments nor a file of
// settings.
struct Settings {
  QString apiBaseUrl;           // OVK_API_BASE_URL; an origin without a trailing slash
  QString mpesaBusinessNumber;  // OVK_MPESA_BUSINESS_NUMBER
  QString pdfViewerHost;        // OVK_PDF_VIEWER_HOST
  QString localMediaHost;       // OVK_LOCAL_MEDIA_HOST

  // The build's values with the environment's overrides applied.
  static Settings fromEnvironment();

  // Empty when the settings are usable, else a message for the user: the base
  // URL must be an http(s) origin, and https unless its host is loopback.
  QString validate() const;
};

// Normalises an origin: trims it and drops trailing slashes.
QString normalizedBaseUrl(const QString& url);

// The process-wide settings, resolved once on first use.
const Settings& settings();

}  // namespace ovk
