/*
 * Downloads one address into a partial file and renames it to the target once it is complete.
 * start() claims a temp path and sends the request, onMetaData judges the status and length,
 * onReadyRead appends the bytes, and onFinished checks the total before the rename. Every ending
 * goes through end(), which emits finished once. A set of claimed temp paths, shared by all
 * transfers, lets a second one to the same target see that the stable name is taken. The stable
 * file can outlive a pause or a network cut, and a later transfer continues from its size.
 */
#include "platform/downloads/file_transfer.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace ovk::downloads {
namespace {

// Limits how much the reply holds unread, so a slow disk slows the network down instead of filling
// memory.
constexpr qint64 kReadBuffer = 2 * 1024 * 1024;

// The stable ".part" names held by running transfers: a second transfer to
// the same target takes a name of its own instead of sharing the file.
QSet<QString>& resumableInUse() {
  // Holds full paths, both stable names and those from ownTempPathFor. There is no lock, so the
  // transfers using it must share one thread.
  static QSet<QString> names;
  return names;
}

// A transfer that finds the resumable name taken uses "<name>.part-<id>"; a
// resumable name always ends in ".part", so the two shapes never meet.
QString ownTempPathFor(const QString& target) {
  return FileTransfer::partialFolderFor(target) + QLatin1Char('/') + QFileInfo(target).fileName() +
         QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// Leftovers of transfers that took a name of their own and did not end (a
// crash); they can never be resumed.
void removeStaleTemps(const QString& target) {
  const QString base = QFileInfo(target).fileName();
  const QDir dir(FileTransfer::partialFolderFor(target));
  // The file name is escaped because its dots would otherwise match any character and could catch
  // another target's files.
  const QRegularExpression own(QStringLiteral("^") + QRegularExpression::escape(base) +
                               QStringLiteral("\\.part-[0-9a-f]{8}$"));
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
  for (const QString& name : entries) {
    const QString path = dir.filePath(name);
    if (own.match(name).hasMatch() && !resumableInUse().contains(path)) QFile::remove(path);
  }
}

// The kind chosen here decides more than the message: fail() may keep the partial file for a
// connection or time-out failure, and drops it for any other.
Failure networkFailure(QNetworkReply::NetworkError error, const QString& what) {
  switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // the idle time-out aborts this way
      return Failure::timeout(what);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::SslHandshakeFailedError:
      return Failure::connection(what);
    default:
      return Failure::other(what);
  }
}

}  // namespace

FileTransfer::FileTransfer(QNetworkAccessManager& manager, QUrl url, QString target, TransferOptions options,
                           QObject* parent)
    : QObject(parent), _manager(manager), _url(std::move(url)), _target(std::move(target)), _options(std::move(options)) {}

FileTransfer::~FileTransfer() {
  if (_reply) {
    // Disconnected before the abort, because abort() emits finished and would call back into an
    // object being destroyed. No outcome is emitted from here.
    _reply->disconnect(this);
    _reply->abort();
    _reply->deleteLater();
  }
  if (!_ended) {
    _file.close();
    if (!(_ownsResumable && _options.resume)) discardTemp();
  }
  releaseTemp();
}

bool FileTransfer::isRunning() const { return _reply != nullptr; }

// The folder is a sibling of the target's own: for /d/videos/a.mp4 it is /d/.partial-videos.
// Partial files therefore never show up in a listing of the target folder, yet stay close enough
// that the final rename is normally a simple move.
QString FileTransfer::partialFolderFor(const QString& target) {
  const QFileInfo folder(QFileInfo(target).absolutePath());
  return folder.absolutePath() + QStringLiteral("/.partial-") + folder.fileName();
}

// Depends on the target alone, which is how a later transfer finds the bytes an earlier one left.
QString FileTransfer::resumablePathFor(const QString& target) {
  return partialFolderFor(target) + QLatin1Char('/') + QFileInfo(target).fileName() + QStringLiteral(".part");
}

// For messages: user name, password, query and fragment are removed, as they may hold credentials
// or a signature.
QString FileTransfer::displayUrl(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

void FileTransfer::discardResumable(const QString& target) {
  const QString path = resumablePathFor(target);
  if (!resumableInUse().contains(path)) QFile::remove(path);
}

void FileTransfer::start() {
  // An object serves one transfer; continuing after a pause or a failure takes a new one with the
  // same target.
  if (_ended || _reply) return;
  const QString scheme = _url.scheme().toLower();
  if (!_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || _url.host().isEmpty()) {
    // Reported on the next turn, so that a listener connected after start() hears it.
    QTimer::singleShot(0, this, [this] { fail(Failure::other(QStringLiteral("Only http and https addresses can be downloaded"))); });
    return;
  }
  // The target folder is made now too, so that a folder that cannot be created shows before the
  // download and not at the final rename.
  for (const QString& folder : {QFileInfo(_target).absolutePath(), partialFolderFor(_target)}) {
    if (!QDir().mkpath(folder)) {
      QTimer::singleShot(0, this, [this, folder] { fail(Failure::other(QStringLiteral("Could not create the folder ") + folder)); });
      return;
    }
  }

  const QString resumable = resumablePathFor(_target);
  if (!resumableInUse().contains(resumable)) {
    resumableInUse().insert(resumable);
    _ownsResumable = true;
    _tempPath = resumable;
  } else {
    _tempPath = ownTempPathFor(_target);
    resumableInUse().insert(_tempPath);
  }
  removeStaleTemps(_target);

  _file.setFileName(_tempPath);
  // Only the holder of the stable name may continue old bytes. Without resume, the file is
  // truncated on opening, so leftovers are never mixed into a fresh download.
  const bool resume = _ownsResumable && _options.resume && _file.exists() && _file.size() > 0;
  if (!_file.open(resume ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate))) {
    QTimer::singleShot(0, this, [this] { fail(Failure::other(QStringLiteral("Could not write ") + _tempPath)); });
    return;
  }
  _offset = resume ? _file.size() : 0;
  // Counts from the start of the file, not of this request, so progress and the length checks work
  // on whole-file numbers. With 1000 bytes on disk the request asks for "bytes=1000-".
  _received = _offset;

  QNetworkRequest request(_url);
  // Follows redirects but refuses one that leads from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setRawHeader("Accept-Encoding", "identity");  // the announced length is the file's length
  if (_offset > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(_offset) + "-");
  request.setTransferTimeout(static_cast<int>(_options.idleTimeout.count()));
  _reply = _manager.get(request);
  _reply->setReadBufferSize(kReadBuffer);
  connect(_reply, &QNetworkReply::metaDataChanged, this, &FileTransfer::onMetaData);
  connect(_reply, &QNetworkReply::readyRead, this, &FileTransfer::onReadyRead);
  connect(_reply, &QNetworkReply::finished, this, &FileTransfer::onFinished);
}

void FileTransfer::onMetaData() {
  // Called from the signal and also from onReadyRead and onFinished, in case these come first;
  // _headersRead makes sure the final answer is judged only once.
  if (_ended || _headersRead || !_reply) return;
  const QVariant statusAttr = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statusAttr.isValid()) return;
  _status = statusAttr.toInt();
  if (_status >= 300 && _status < 400 && _reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
    return;  // the manager follows it
  _headersRead = true;

  if (_status == 200) {
    if (_offset > 0) {  // the server ignored our range: start over
      _file.resize(0);
      _file.seek(0);
      _offset = 0;
      _received = 0;
    }
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    // The server's length wins over the caller's expectedSize. A negative value means unknown, and
    // the checks on the total are then skipped.
    _expected = length.isValid() ? length.toLongLong() : _options.expectedSize;
    // A chunked body carries its own end marker, so onFinished can accept it without a known
    // length.
    _chunked = _reply->rawHeader("Transfer-Encoding").trimmed().toLower() == "chunked";
    return;
  }
  if (_status == 206) {
    if (_offset == 0) {
      fail(Failure::format(QStringLiteral("The server sent part of the file without being asked")), _status);
      return;
    }
    static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+)$"));
    const auto m = range.match(QString::fromLatin1(_reply->rawHeader("Content-Range")).trimmed());
    // The part must start where the file ends and run to the end of the whole. With an offset of
    // 1000, "bytes 1000-4999/5000" passes, since 4999 + 1 = 5000, and the expected total becomes
    // 5000. A part starting elsewhere would corrupt the file when appended.
    if (!m.hasMatch() || m.captured(1).toLongLong() != _offset ||
        m.captured(2).toLongLong() + 1 != m.captured(3).toLongLong()) {
      fail(Failure::format(QStringLiteral("The server sent another part of the file than asked")), _status);
      return;
    }
    _expected = m.captured(3).toLongLong();
    return;
  }
  // A 416 lands here as well, the answer to a range starting past the end. As this failure is not
  // a network cut, the partial file is dropped and the next transfer starts from zero.
  fail(Failure::other(QStringLiteral("HTTP ") + QString::number(_status) + QStringLiteral(" from ") + displayUrl(_url)),
       _status);
}

void FileTransfer::onReadyRead() {
  if (!_headersRead) onMetaData();
  // onMetaData may just have ended the transfer. Until the final headers are read the bytes stay
  // in the reply, so the body of a redirect never reaches the file.
  if (_ended || !_reply || !_headersRead) return;
  const QByteArray chunk = _reply->readAll();
  if (chunk.isEmpty()) return;
  // Written through at once: what a pause or a crash leaves can be resumed.
  if (_file.write(chunk) != chunk.size() || !_file.flush()) {
    fail(Failure::other(QStringLiteral("Could not write ") + _tempPath));
    return;
  }
  _received += chunk.size();
  if (_expected >= 0 && _received > _expected) {
    fail(Failure::format(QStringLiteral("The server sent more than the announced length")), _status);
    return;
  }
  // A listener may cancel or pause from this signal, which is why onFinished looks at _ended again
  // after its last read.
  Q_EMIT progress(_received, _expected);
}

void FileTransfer::onFinished() {
  if (_ended || !_reply) return;
  // For an HTTP error such as 404 this reports the status itself, and the network error below is
  // not reached.
  if (!_headersRead) onMetaData();
  if (_ended) return;
  if (_reply->error() != QNetworkReply::NoError || !_headersRead) {
    // The reply's own error text holds the whole address (a signed query too).
    fail(networkFailure(_reply->error(), QStringLiteral("Download of ") + displayUrl(_url) +
                                             QStringLiteral(" failed (network error ") +
                                             QString::number(static_cast<int>(_reply->error())) + QLatin1Char(')')),
         _status);
    return;
  }
  // Takes what is still buffered in the reply; without it the last bytes would be missing from the
  // total checked below.
  onReadyRead();
  if (_ended) return;
  // A body that ends when the connection closes looks complete however
  // early the connection was cut.
  if (_expected < 0 && !_chunked) {
    fail(Failure::format(QStringLiteral("The server did not say how long the file is")), _status);
    return;
  }
  if (_expected >= 0 && _received != _expected) {
    // Reported as a connection failure so that the bytes can be kept: with 3200 of 5000 received
    // and resume on, the holder of the stable name leaves its file, and the next transfer asks
    // from 3200.
    fail(Failure::connection(QStringLiteral("The download of ") + displayUrl(_url) + QStringLiteral(" ended early")),
         _status);
    return;
  }
  if (!_file.flush()) {
    fail(Failure::other(QStringLiteral("Could not write ") + _tempPath));
    return;
  }
  // Closed before the check and the rename, so that accept reads the complete file and the move
  // does not meet an open handle, which some platforms refuse.
  _file.close();
  if (_options.accept) {
    // An empty text means the file is accepted; anything else is the reason for the refusal, and
    // the refused bytes are not kept for resuming.
    const QString problem = _options.accept(_tempPath);
    if (!problem.isEmpty()) {
      discardTemp();
      fail(Failure::format(problem), _status);
      return;
    }
  }
  std::error_code ec;
  // Replaces an existing target, which QFile::rename would refuse to do. The target name therefore
  // appears only with a file that passed every check.
  std::filesystem::rename(std::filesystem::path(_tempPath.toStdU16String()), std::filesystem::path(_target.toStdU16String()), ec);
  if (ec) {
    fail(Failure::other(QStringLiteral("Could not save ") + _target));
    return;
  }
  TransferOutcome outcome;
  outcome.status = TransferOutcome::Status::Completed;
  outcome.httpStatus = _status;
  outcome.bytes = _received;
  end(std::move(outcome));
}

void FileTransfer::cancel() {
  if (_ended) return;
  _stop = Stop::Cancel;
  _file.close();
  // A cancel drops the bytes even from the resumable file, unlike a pause.
  discardTemp();
  TransferOutcome outcome;
  outcome.status = TransferOutcome::Status::Cancelled;
  outcome.httpStatus = _status;
  end(std::move(outcome));
}

void FileTransfer::pause() {
  if (_ended) return;
  _stop = Stop::Pause;
  _file.close();
  // A file under a name of its own can never be found again, so only the stable one is left for a
  // later transfer.
  if (!_ownsResumable) discardTemp();
  TransferOutcome outcome;
  outcome.status = TransferOutcome::Status::Paused;
  outcome.httpStatus = _status;
  end(std::move(outcome));
}

void FileTransfer::fail(Failure failure, int httpStatus) {
  // The delayed failures from start() may arrive after a cancel or pause has already ended the
  // transfer; they must not report a second outcome.
  if (_ended) return;
  _file.close();
  // Only a transfer cut by the network keeps its bytes, and only for resuming.
  const bool cut = failure.kind == Failure::Kind::Connection || failure.kind == Failure::Kind::Timeout;
  if (!(cut && _ownsResumable && _options.resume && _headersRead)) discardTemp();
  TransferOutcome outcome;
  outcome.status = TransferOutcome::Status::Failed;
  outcome.httpStatus = httpStatus;
  outcome.failure = std::move(failure);
  end(std::move(outcome));
}

void FileTransfer::end(TransferOutcome outcome) {
  // Set before anything else, so that calls arriving during the clean-up return at once.
  _ended = true;
  if (_reply) {
    _reply->disconnect(this);
    if (_reply->isRunning()) _reply->abort();
    _reply->deleteLater();
    _reply = nullptr;
  }
  // The name is given back before the signal, so a listener that starts a new transfer to the same
  // target from it can claim the stable file.
  releaseTemp();
  Q_EMIT finished(outcome);
}

void FileTransfer::discardTemp() {
  // The path is empty when start() never got as far as choosing one, and there is then nothing to
  // remove.
  if (!_tempPath.isEmpty()) QFile::remove(_tempPath);
}

void FileTransfer::releaseTemp() {
  if (!_tempPath.isEmpty()) resumableInUse().remove(_tempPath);
}

}  // namespace ovk::downloads
