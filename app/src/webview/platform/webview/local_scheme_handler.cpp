#include "webview/platform/webview/local_scheme_handler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ovk {
namespace {

// The bytes [first, last] of a file; last < first when the request cannot be
// met (it starts at or past the end).
struct ByteRange {
  qint64 first = 0;
  qint64 last = -1;
  bool satisfiable() const { return last >= first; }
};

// A count of bytes: digits (a leading '+' as the engine takes it), no sign,
// no overflow.
std::optional<qint64> parseByteCount(QByteArray text) {
  if (text.startsWith('+')) text.remove(0, 1);
  if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The range a Range header asks of a file of `size` bytes, read as the engine
// reads it (it writes Content-Range from its own reading): the unit "bytes"
// and one range "first-last", "first-" or a suffix "-count". Nothing for an
// unparsable header or several ranges, which get the whole file.
std::optional<ByteRange> parseRange(const QByteArray& header, qint64 size) {
  const qsizetype equals = header.indexOf('=');
  if (equals < 0 || header.left(equals).trimmed().compare("bytes", Qt::CaseInsensitive) != 0)
    return std::nullopt;
  QList<QByteArray> ranges = header.mid(equals + 1).split(',');
  for (QByteArray& range : ranges) range = range.trimmed();
  ranges.removeAll(QByteArray());
  if (ranges.size() != 1) return std::nullopt;
  const QByteArray& range = ranges.first();
  const qsizetype minus = range.indexOf('-');
  if (minus < 0) return std::nullopt;
  const QByteArray firstText = range.left(minus).trimmed();
  const QByteArray lastText = range.mid(minus + 1).trimmed();
  if (firstText.isEmpty()) {
    const auto count = parseByteCount(lastText);
    if (!count || *count == 0) return std::nullopt;
    return ByteRange{size - std::min(size, *count), size - 1};
  }
  const auto first = parseByteCount(firstText);
  const auto last = lastText.isEmpty() ? std::optional<qint64>(size - 1) : parseByteCount(lastText);
  if (!first || !last || (!lastText.isEmpty() && *last < *first)) return std::nullopt;
  if (*first >= size) return ByteRange{*first, *first - 1};
  return ByteRange{*first, std::min(*last, size - 1)};
}

// The value of the request's Range header, empty when there is none.
QByteArray rangeHeader(const QWebEngineUrlRequestJob& job) {
  const auto headers = job.requestHeaders();
  for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
    if (it.key().compare("range", Qt::CaseInsensitive) == 0) return it.value();
  }
  return {};
}

// One byte range of a file at the file's own offsets, so that the engine,
// which answers Range itself from the device, sends exactly these bytes: it
// seeks to the range's first byte (for a suffix range it reads on from where
// the device stands, which is that byte too) and reads until atEnd(). No read
// or seek leaves the range; size() is the whole file's, which the engine
// writes into Content-Range.
class FileRangeDevice final : public QIODevice {
 public:
  FileRangeDevice(const QString& path, ByteRange range, QObject* parent)
      : QIODevice(parent), _file(path), _first(range.first), _end(range.last + 1) {}
  Q_DISABLE_COPY_MOVE(FileRangeDevice)

  bool openRange() {
    if (!_file.open(QIODevice::ReadOnly) || !QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered))
      return false;
    _size = _file.size();
    return seek(_first);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return _size; }
  bool seek(qint64 pos) override {
    if (pos < _first || pos > _end || !_file.seek(pos)) return false;
    return QIODevice::seek(pos);
  }
  bool atEnd() const override { return _file.pos() >= _end; }
  qint64 bytesAvailable() const override { return std::max<qint64>(0, _end - _file.pos()); }
  void close() override {
    _file.close();
    QIODevice::close();
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 count = std::min(maxSize, _end - _file.pos());
    return count <= 0 ? 0 : _file.read(data, count);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile _file;
  qint64 _first;
  qint64 _end;  // one past the range's last byte
  qint64 _size = 0;
};

// Whether a file has more names than the one looked up: a hard link placed in
// a mapped folder can name a file of any other folder. Nothing the app writes
// (downloads, the PDF cache, the viewer's assets) is ever hard-linked.
bool hasOtherNames(const QString& path) {
#ifdef Q_OS_UNIX
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_nlink > 1;
#else
  Q_UNUSED(path);
  return false;
#endif
}

}  // namespace

LocalSchemeHandler::LocalSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

bool LocalSchemeHandler::mapHost(const QString& host, const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (host.isEmpty() || canonical.isEmpty() || !QFileInfo(canonical).isDir()) return false;
  _folders.insert(host.toLower(), canonical);
  return true;
}

bool LocalSchemeHandler::isMapped(const QString& host) const { return _folders.contains(host.toLower()); }

std::optional<LocalWebFile> LocalSchemeHandler::resolve(const QUrl& url) const {
  const auto folder = _folders.constFind(url.host().toLower());
  if (folder == _folders.constEnd()) return std::nullopt;
  // The decoded path, taken segment by segment: no segment may climb.
  const QString path = url.path(QUrl::FullyDecoded);
  const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (segments.isEmpty()) return std::nullopt;
  for (const QString& segment : segments) {
    if (segment == QLatin1String("..") || segment == QLatin1String(".") ||
        segment.contains(QLatin1Char('\\')) || segment.contains(QChar(0)))
      return std::nullopt;
  }
  const QString joined = QDir(*folder).filePath(segments.join(QLatin1Char('/')));
  const QFileInfo info(joined);
  const QString canonical = info.canonicalFilePath();  // resolves links
  if (canonical.isEmpty() || !canonical.startsWith(*folder + QLatin1Char('/')) ||
      !QFileInfo(canonical).isFile() || hasOtherNames(canonical))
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
  // The engine answers Range itself from the device it gets (206 with
  // Content-Range), but cannot refuse a range past the end and gets suffix
  // ranges wrong, so the range is settled here and the device holds only it.
  const qint64 size = QFileInfo(file->path).size();
  const auto range = parseRange(rangeHeader(*job), size);
  if (range && !range->satisfiable()) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  auto* device = new FileRangeDevice(file->path, range.value_or(ByteRange{0, size - 1}), job);
  if (!device->openRange()) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  job->reply(file->mimeType, device);
}

QByteArray mimeTypeForLocalFile(const QString& path) {
  static const QHash<QString, QByteArray> known = {
      {QStringLiteral("html"), "text/html"},      {QStringLiteral("htm"), "text/html"},
      {QStringLiteral("js"), "text/javascript"},  {QStringLiteral("mjs"), "text/javascript"},
      {QStringLiteral("css"), "text/css"},        {QStringLiteral("json"), "application/json"},
      {QStringLiteral("pdf"), "application/pdf"}, {QStringLiteral("mp4"), "video/mp4"},
      {QStringLiteral("m4v"), "video/mp4"},       {QStringLiteral("webm"), "video/webm"},
      {QStringLiteral("ogv"), "video/ogg"},       {QStringLiteral("mp3"), "audio/mpeg"},
      {QStringLiteral("m4a"), "audio/mp4"},       {QStringLiteral("aac"), "audio/aac"},
      {QStringLiteral("wav"), "audio/wav"},       {QStringLiteral("ogg"), "audio/ogg"},
      {QStringLiteral("oga"), "audio/ogg"},       {QStringLiteral("opus"), "audio/ogg"},
      {QStringLiteral("flac"), "audio/flac"},     {QStringLiteral("png"), "image/png"},
      {QStringLiteral("jpg"), "image/jpeg"},      {QStringLiteral("jpeg"), "image/jpeg"},
      {QStringLiteral("svg"), "image/svg+xml"},   {QStringLiteral("txt"), "text/plain"},
  };
  const QString suffix = QFileInfo(path).suffix().toLower();
  const auto it = known.constFind(suffix);
  if (it != known.constEnd()) return *it;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  return type.isDefault() ? QByteArray("application/octet-stream") : type.name().toLatin1();
}

}  // namespace ovk
