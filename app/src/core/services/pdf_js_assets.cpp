/*
 * Brings PDF documents and the page that shows them into one folder on disk, where a web view can
 * load both. preparePdf copies a local file or downloads an address, and both ways pass through
 * cacheFolder, which first has the viewer's own files extracted. Callers asking for the same work
 * while it runs share one PendingPath, held in _extracting or, by address, in _inflight. A cached
 * file is reused if it begins with the PDF signature, otherwise it is deleted and made anew.
 * viewerAddress turns the relative path that results into the page's address.
 */
#include "core/services/pdf_js_assets.h"

#include "core/errors/error_helper.h"
#include "core/platform/downloads/download_client.h"
#include "core/platform/files/known_folders.h"
#include "core/platform/files/safe_name.h"
#include "core/platform/scope/app_env.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ovk {
namespace {

const char* const kAssetNames[] = {"viewer.html", "pdf.min.js", "pdf.worker.min.js"};

// A failure told in the user's words; `detail` (the address, the status, a
// path, the server's answer) stays the model's raw data, for developers.
Failed failure(QString said, QString detail) {
  ErrorModel model;
  model.message = std::move(said);
  model.errors = std::move(detail);
  return Failed{std::move(model)};
}

// Preparing the viewer's own files failed: nothing the server did.
Failed localFailure(QString detail) {
  return failure(QStringLiteral("The document viewer could not be prepared on this computer."),
                 std::move(detail));
}

// A transfer that ended without a status to blame: its failure's model words.
QString transferWords(const std::optional<Failure>& failure) {
  if (!failure) return QStringLiteral("PDF download failed.");
  return QStringLiteral("PDF download failed: ") % ErrorHelper::failure(*failure).message.value_or(QString());
}

// Writes `bytes` to `path` through a temporary file that replaces it whole.
QString writeAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile out(path);
  // The tests run from left to right, so commit is reached only after a full write. Without a
  // commit QSaveFile drops its temporary file, and an older file at the path stays as it was.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    return QStringLiteral("Could not write ") + path + QStringLiteral(": ") + out.errorString();
  return {};
}

// Copies in pieces of 1 << 20 = 1048576 bytes, so a large PDF is not held whole in memory: 2.5 MiB
// takes three reads. An empty text means success, as in writeAtomically.
QString copyAtomically(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly))
    return QStringLiteral("Could not read ") + from + QStringLiteral(": ") + in.errorString();
  QSaveFile out(to);
  if (!out.open(QIODevice::WriteOnly))
    return QStringLiteral("Could not write ") + to + QStringLiteral(": ") + out.errorString();
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    // An empty chunk alone is no failure. With a read error set, the copy must stop here, or a
    // cut-off file could be committed under the final name.
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      out.cancelWriting();
      return QStringLiteral("Could not read ") + from + QStringLiteral(": ") + in.errorString();
    }
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return QStringLiteral("Could not write ") + to + QStringLiteral(": ") + out.errorString();
    }
  }
  if (!out.commit())
    return QStringLiteral("Could not write ") + to + QStringLiteral(": ") + out.errorString();
  return {};
}

QString withUrl(const QString& message, const QUrl& url) {
  return message + QStringLiteral(", uri = ") + downloads::FileTransfer::displayUrl(url);
}

}  // namespace

QCoro::Task<ResultError<QString>> PendingPath::wait(std::shared_ptr<PendingPath> self) {
  // The value is tested first because the work may already have ended, and a signal sent before
  // this point would never be seen. The self argument lives in the coroutine's frame and keeps the
  // object alive during the wait.
  if (!self->_value) co_await qCoro(self.get(), &PendingPath::ready);
  ResultError<QString> copy = *self->_value;  // every waiter gets its own; the stored one stays
  co_return copy;
}

PdfJsAssets& PdfJsAssets::instance() { return AppEnv::get<PdfJsAssets>(); }

// A failed extraction leaves _dir empty and _extracting cleared, so the next call tries again.
QCoro::Task<ResultError<QString>> PdfJsAssets::ensureExtracted() {
  if (_dir) co_return Succeed<QString>{*_dir};
  std::shared_ptr<PendingPath> pending = _extracting;
  if (!pending) {
    pending = std::make_shared<PendingPath>();
    // Stored before extract starts, because extract clears _extracting when it ends; the other
    // order would leave a finished entry behind.
    _extracting = pending;
    extract(pending);  // runs on (and may end at once); its result reaches every waiter
  }
  co_return co_await pending->wait(pending);
}

// Nothing is awaited inside, so the whole extraction runs within the call. The first problem ends
// the loop, and _dir is set only when every asset has been written.
QCoro::Task<void> PdfJsAssets::extract(std::shared_ptr<PendingPath> pending) {
  auto self = shared_from_this();
  const QString folder = QDir(KnownFolders::support()).filePath(QStringLiteral("pdfjs"));
  QString problem;
  if (!QDir().mkpath(folder)) problem = QStringLiteral("Could not create ") + folder;
  for (const char* name : kAssetNames) {
    if (!problem.isEmpty()) break;
    QFile asset(self->_assetPrefix + QString::fromLatin1(name));
    if (!asset.open(QIODevice::ReadOnly)) {
      problem = QStringLiteral("Missing asset ") + asset.fileName();
      break;
    }
    problem = writeAtomically(QDir(folder).filePath(QString::fromLatin1(name)), asset.readAll());
  }
  // The entry is cleared and _dir set before pending->set, whose signal resumes waiters: one that
  // calls ensureExtracted again must find the final state.
  self->_extracting.reset();
  if (problem.isEmpty()) {
    self->_dir = folder;
    pending->set(Succeed<QString>{folder});
  } else {
    pending->set(localFailure(problem));
  }
  co_return;
}

QCoro::Task<ResultError<QString>> PdfJsAssets::cacheFolder(std::shared_ptr<PdfJsAssets> self) {
  auto dir = co_await self->ensureExtracted();
  if (!dir) co_return dir;
  const QString cache = QDir(dir.value()).filePath(QStringLiteral("cache"));
  if (!QDir().mkpath(cache)) co_return localFailure(QStringLiteral("Could not create ") + cache);
  co_return Succeed<QString>{cache};
}

// The key is the full encoded text, so addresses that differ just in their fragment are separate
// transfers and are hashed separately by cacheNameFor. The url reference is read only before the
// wait.
QCoro::Task<ResultError<QString>> PdfJsAssets::downloadPdf(const QUrl& url) {
  const QString key = url.toString(QUrl::FullyEncoded);
  auto pending = _inflight.value(key);
  if (!pending) {
    pending = std::make_shared<PendingPath>();
    // Inserted before doDownload starts, since that may end at once, for instance on an ftp
    // address, and then removes the key again.
    _inflight.insert(key, pending);
    doDownload(url, key, pending);
  }
  co_return co_await pending->wait(pending);
}

// No caller awaits this task: the result travels through pending, so each way out has to call
// finish, or the waiters would stay suspended.
QCoro::Task<void> PdfJsAssets::doDownload(QUrl url, QString key, std::shared_ptr<PendingPath> pending) {
  auto self = shared_from_this();
  auto finish = [&](ResultError<QString> result) {
    // The key goes first, so that a waiter resumed by set that asks again starts anew instead of
    // joining the finished transfer.
    self->_inflight.remove(key);
    pending->set(std::move(result));
  };
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    const QString said = QStringLiteral("PDF download failed: only http and https addresses are fetched");
    finish(failure(said, withUrl(said, url)));
    co_return;
  }
  auto cache = co_await cacheFolder(self);
  if (!cache) {
    finish(cache);
    co_return;
  }
  const QString name = cacheNameFor(url);
  const QString relative = QStringLiteral("cache/") + name;
  const QString file = QDir(cache.value()).filePath(name);
  if (QFileInfo::exists(file)) {
    if (isPdf(file)) {
      finish(Succeed<QString>{relative});
      co_return;
    }
    QFile::remove(file);
  }

  downloads::TransferOptions options;
  QString payloadProblem;
  // Judges the body by its first bytes. An empty answer accepts it; a file that cannot be opened
  // leaves head empty and is refused. payloadProblem is captured by reference and lives in this
  // coroutine's frame until after the transfer.
  options.accept = [&payloadProblem, url](const QString& temp) -> QString {
    QFile body(temp);
    QByteArray head;
    if (body.open(QIODevice::ReadOnly)) head = body.read(40);
    if (bytesAreActuallyPdf(head)) return {};
    payloadProblem =
        withUrl(QStringLiteral("PDF download failed: server returned a non-PDF payload (") +
                    QString::number(QFileInfo(temp).size()) + QStringLiteral(" bytes, starts with \"") +
                    previewStart(head) + QStringLiteral("\")."),
                url);
    return payloadProblem;
  };
  const auto outcome = co_await downloads::DownloadClient().download(url, file, std::move(options));
  // The order of the cases matters: a web page sent with status 200 must be told by its payload
  // text, and a plain status failure such as 404 by its number, before the general words are used.
  if (outcome.completed()) {
    finish(Succeed<QString>{relative});
  } else if (!payloadProblem.isEmpty()) {
    finish(failure(QStringLiteral("PDF download failed: the server did not send a PDF document."),
                   payloadProblem));
  } else if (outcome.httpStatus != 0 && outcome.httpStatus != 200) {
    finish(failure(
        QStringLiteral("PDF download failed: the server did not send the document."),
        withUrl(QStringLiteral("PDF download failed: HTTP ") + QString::number(outcome.httpStatus), url)));
  } else {
    finish(failure(
        transferWords(outcome.failure),
        outcome.failure ? outcome.failure->detail : withUrl(QStringLiteral("PDF download failed"), url)));
  }
}

// A cached PDF of this name wins and the source is then not read, so a name must stand for one
// document. Both references are read again after the wait; the caller keeps the strings alive
// until the task ends, as preparePdf does.
QCoro::Task<ResultError<QString>> PdfJsAssets::useLocalPdf(const QString& file, const QString& name) {
  auto self = shared_from_this();
  // The name comes from the server (a medium's id): it must be a plain name.
  if (name.isEmpty() || safeFileName(name) != name)
    co_return failure(QStringLiteral("This document cannot be opened."),
                      QStringLiteral("Not a usable document name: ") + name);
  auto cache = co_await cacheFolder(self);
  if (!cache) co_return cache;
  const QString target = QDir(cache.value()).filePath(name + QStringLiteral(".pdf"));
  const QString relative = QStringLiteral("cache/") + name + QStringLiteral(".pdf");
  if (QFileInfo::exists(target)) {
    if (isPdf(target)) co_return Succeed<QString>{relative};
    QFile::remove(target);
  }
  const QString problem = copyAtomically(file, target);
  if (!problem.isEmpty()) co_return localFailure(problem);
  co_return Succeed<QString>{relative};
}

QString PdfJsAssets::cacheNameFor(const QUrl& url) {
  // FNV-1a over the address's UTF-8 text: the same in every run.
  quint32 hash = 2166136261u;
  for (const char c : url.toString(QUrl::FullyEncoded).toUtf8()) {
    // The cast keeps each byte in 0 to 255, and the unsigned product wraps at 2^32, as the hash
    // requires. The single byte "a" gives e40c292c.pdf.
    hash ^= static_cast<quint8>(c);
    hash *= 16777619u;
  }
  return QString::number(hash, 16) + QStringLiteral(".pdf");
}

bool PdfJsAssets::bytesAreActuallyPdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-"); }

// A missing file has size 0 and so counts as no PDF. Just the five signature bytes are read,
// however large the file is.
bool PdfJsAssets::isPdf(const QString& file) {
  QFile in(file);
  if (in.size() < 5 || !in.open(QIODevice::ReadOnly)) return false;
  return bytesAreActuallyPdf(in.read(5));
}

QString PdfJsAssets::previewStart(const QByteArray& bytes) {
  QString out;
  for (const char c : bytes.left(40)) {
    // Read as unsigned, each byte of a non-ASCII UTF-8 letter lies above 126 and becomes a dot of
    // its own.
    const auto u = static_cast<unsigned char>(c);
    out += QLatin1Char((u >= 32 && u <= 126) ? c : '.');
  }
  return out;
}

// The strings are taken by value so that they live in this frame for as long as useLocalPdf refers
// to them.
QCoro::Task<ResultError<QString>> PdfJsAssets::preparePdf(QString location, bool local, QString name) {
  if (local) {
    auto copying = useLocalPdf(location, name);
    ResultError<QString> copied = co_await std::move(copying);
    co_return copied;
  }
  // The temporary QUrl ends with this statement. That is enough, because a QCoro task starts at
  // once and downloadPdf has read the address before it first suspends.
  auto downloading = downloadPdf(QUrl(location));
  ResultError<QString> downloaded = co_await std::move(downloading);
  co_return downloaded;
}

QUrl PdfJsAssets::viewerAddress(const QString& host, const QString& relativePath) {
  // The path as one query component: "/" percent-encoded, a blank as "+".
  QString file = QString::fromLatin1(QUrl::toPercentEncoding(relativePath));
  // A percent sign in the path is already %25 and a plus is %2B, so each %20 found here is a
  // blank: "cache/a b.pdf" becomes cache%2Fa+b.pdf.
  file.replace(QStringLiteral("%20"), QStringLiteral("+"));
  QUrl address;
  address.setScheme(QStringLiteral("https"));
  address.setHost(host);
  address.setPath(QStringLiteral("/viewer.html"));
  // The text is already encoded, so StrictMode is used: the tolerant mode would try to correct it.
  address.setQuery(QStringLiteral("file=") + file, QUrl::StrictMode);
  return address;
}

}  // namespace ovk
