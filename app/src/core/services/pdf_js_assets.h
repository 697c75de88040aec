#pragma once

#include "core/errors/result_error.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace ovk {

// A value that several coroutines wait for (one extraction, one download).
class PendingPath : public QObject {
  Q_OBJECT
 public:
  void set(ResultError<QString> value) {
    _value = std::move(value);
    Q_EMIT ready();
  }
  QCoro::Task<ResultError<QString>> wait(std::shared_ptr<PendingPath> self);

 Q_SIGNALS:
  void ready();

 private:
  std::optional<ResultError<QString>> _value;
};

// The files of the PDF viewer under the support folder: "pdfjs" receives,
// once per run, fresh copies of the viewer page and its two PDF.js scripts,
// and "cache" holds copies of the PDFs shown. The web view serves "pdfjs" under
// the `pdfViewerHost`; callers get paths relative to it ("cache/<name>.pdf").
// Every file is written atomically, so a copy that exists is complete.
// A failure's message is for the user (no address, status or path); its
// errors hold the detail.
class PdfJsAssets : public std::enable_shared_from_this<PdfJsAssets> {
 public:
  // The process-wide instance (AppEnv).
  static PdfJsAssets& instance();

  QCoro::Task<ResultError<QString>> ensureExtracted();
  QCoro::Task<ResultError<QString>> downloadPdf(const QUrl& url);
  QCoro::Task<ResultError<QString>> useLocalPdf(const QString& file, const QString& name);
  // A local file copied under `name`, else the address fetched, into the
  // cache: the path the viewer page is given.
  QCoro::Task<ResultError<QString>> preparePdf(QString location, bool local, QString name);
  // The viewer page at `host` showing the cached `relativePath`.
  static QUrl viewerAddress(const QString& host, const QString& relativePath);

  // The name a downloaded URL is cached under, the same from run to run: the
  // address's 32-bit hash written in lower-case hex with no zero padding,
  // then ".pdf".
  static QString cacheNameFor(const QUrl& url);
  static bool bytesAreActuallyPdf(const QByteArray& bytes);
  static bool isPdf(const QString& file);
  // The first 40 bytes, each outside printable ASCII shown as ".".
  static QString previewStart(const QByteArray& bytes);

  // Test seam: where the assets are read from (":/assets/pdfjs/").
  void setAssetPrefix(QString prefix) { _assetPrefix = std::move(prefix); }

 private:
  QCoro::Task<void> extract(std::shared_ptr<PendingPath> pending);
  QCoro::Task<void> doDownload(QUrl url, QString key, std::shared_ptr<PendingPath> pending);
  static QCoro::Task<ResultError<QString>> cacheFolder(std::shared_ptr<PdfJsAssets> self);

  QString _assetPrefix = QStringLiteral(":/assets/pdfjs/");
  std::optional<QString> _dir;
  std::shared_ptr<PendingPath> _extracting;
  QHash<QString, std::shared_ptr<PendingPath>> _inflight;
};

}  // namespace ovk
