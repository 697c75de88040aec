/*
 * Serves files from mapped local folders to the web engine, read-only. mapHost() ties a host name
 * to a folder; for each request, requestStarted() checks the method, has resolve() turn the URL
 * into a file inside that folder, and replies with an open file and its MIME type. Each refusal
 * ends the job with an error code.
 */
#include "platform/webview/local_scheme_handler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>

namespace ovk {

LocalSchemeHandler::LocalSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

bool LocalSchemeHandler::mapHost(const QString& host, const QString& folder) {
  // Empty for a folder that does not exist. Links are resolved here, so that resolve() later
  // compares two real paths.
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (host.isEmpty() || canonical.isEmpty() || !QFileInfo(canonical).isDir()) return false;
  // Keys are lower case, as in the lookups; mapping a host again replaces its folder.
  _folders.insert(host.toLower(), canonical);
  return true;
}

bool LocalSchemeHandler::isMapped(const QString& host) const { return _folders.contains(host.toLower()); }

std::optional<LocalWebFile> LocalSchemeHandler::resolve(const QUrl& url) const {
  const auto folder = _folders.constFind(url.host().toLower());
  if (folder == _folders.constEnd()) return std::nullopt;
  // The decoded path, taken segment by segment: no segment may climb.
  const QString path = url.path(QUrl::FullyDecoded);
  // Splitting comes after decoding, so "%2e%2e" is seen as ".." below. Empty parts are dropped:
  // "/a//b.js" gives "a" and "b.js".
  const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (segments.isEmpty()) return std::nullopt;
  for (const QString& segment : segments) {
    // A backslash is refused because it is a path separator on Windows.
    if (segment == QLatin1String("..") || segment == QLatin1String(".") || segment.contains(QLatin1Char('\\')) ||
        segment.contains(QChar(0)))
      return std::nullopt;
  }
  const QString joined = QDir(*folder).filePath(segments.join(QLatin1Char('/')));
  const QFileInfo info(joined);
  const QString canonical = info.canonicalFilePath();  // resolves links
  // A link that leads out of the folder fails the prefix test on its resolved path. The added
  // slash matters: with the folder "/srv/a", the file "/srv/ab/x" must not pass.
  if (canonical.isEmpty() || !canonical.startsWith(*folder + QLatin1Char('/')) || !QFileInfo(canonical).isFile())
    return std::nullopt;
  return LocalWebFile{canonical, mimeTypeForLocalFile(canonical)};
}

void LocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QByteArray method = job->requestMethod();
  if (method != "GET" && method != "HEAD") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const auto file = resolve(job->requestUrl());
  if (!file) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // A seekable device: the engine answers "Range" requests from it itself
  // (206 with Content-Range), which media elements need to seek.
  auto* device = new QFile(file->path, job);
  // The job is the file's parent, so the file lives as long as the job, which reads from it after
  // this method returns, and is freed with it on failure too.
  if (!device->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  job->reply(file->mimeType, device);
}

// The fixed table goes first, so that these types do not depend on the MIME database of the
// machine; other suffixes are looked up there.
QByteArray mimeTypeForLocalFile(const QString& path) {
  static const QHash<QString, QByteArray> known = {
      {QStringLiteral("html"), "text/html"},        {QStringLiteral("htm"), "text/html"},
      {QStringLiteral("js"), "text/javascript"},    {QStringLiteral("mjs"), "text/javascript"},
      {QStringLiteral("css"), "text/css"},          {QStringLiteral("json"), "application/json"},
      {QStringLiteral("pdf"), "application/pdf"},   {QStringLiteral("mp4"), "video/mp4"},
      {QStringLiteral("m4v"), "video/mp4"},         {QStringLiteral("webm"), "video/webm"},
      {QStringLiteral("ogv"), "video/ogg"},         {QStringLiteral("mp3"), "audio/mpeg"},
      {QStringLiteral("m4a"), "audio/mp4"},         {QStringLiteral("aac"), "audio/aac"},
      {QStringLiteral("wav"), "audio/wav"},         {QStringLiteral("ogg"), "audio/ogg"},
      {QStringLiteral("oga"), "audio/ogg"},         {QStringLiteral("opus"), "audio/ogg"},
      {QStringLiteral("flac"), "audio/flac"},       {QStringLiteral("png"), "image/png"},
      {QStringLiteral("jpg"), "image/jpeg"},        {QStringLiteral("jpeg"), "image/jpeg"},
      {QStringLiteral("svg"), "image/svg+xml"},     {QStringLiteral("txt"), "text/plain"},
  };
  // Only the part after the last dot counts: "clip.en.MP4" gives "mp4".
  const QString suffix = QFileInfo(path).suffix().toLower();
  const auto it = known.constFind(suffix);
  if (it != known.constEnd()) return *it;
  // Matches by name alone, without reading the file.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  return type.isDefault() ? QByteArray("application/octet-stream") : type.name().toLatin1();
}

}  // namespace ovk
