#include "core/platform/downloads/file_transfer.h"

#include "core/errors/error_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/platform/downloads/download_thread.h"

#include <cerrno>
#include <filesystem>
#include <future>
#include <mutex>
#include <system_error>

namespace ovk::downloads {
namespace {

using DiskFault = TransferOutcome::DiskFault;

// What the network layer holds for one reply before it waits for us. Its
// reads from the socket are at most this large: small enough that their
// buffers come back from the allocator warm instead of as fresh pages to
// fault in (which cost more than the bytes), large enough that handing them
// over between threads stays rare.
constexpr qint64 kReadBuffer = 128 * 1024;
// Written bytes are pushed towards the disk in steps this large.
constexpr qint64 kWriteBackStep = 2 * 1024 * 1024;
// About 30 progress reports a second reach the UI thread, whatever the speed.
constexpr std::chrono::milliseconds kProgressInterval{33};

// The stable ".part" names held by running transfers: a second transfer to
// the same target takes a name of its own instead of sharing the file. The
// lock also covers taking a name and opening it, so that a discard from the
// UI thread never removes a file a transfer has just opened.
std::mutex& tempNamesLock() {
  static std::mutex lock;
  return lock;
}
QSet<QString>& resumableInUse() {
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
// crash); they can never be resumed. Called with tempNamesLock() held.
void removeStaleTemps(const QString& target) {
  const QString base = QFileInfo(target).fileName();
  const QDir dir(FileTransfer::partialFolderFor(target));
  const QRegularExpression own(QStringLiteral("^") + QRegularExpression::escape(base) +
                               QStringLiteral("\\.part-[0-9a-f]{8}$"));
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
  for (const QString& name : entries) {
    const QString path = dir.filePath(name);
    if (own.match(name).hasMatch() && !resumableInUse().contains(path)) QFile::remove(path);
  }
}

// Beside a resumable partial file: the version it belongs to, as the first
// reply named it (a strong ETag, else its Last-Modified date), and that
// reply's total. A partial without it cannot be continued safely.
struct KeptVersion {
  QByteArray validator;
  qint64 total = -1;
};

QString keptVersionPath(const QString& partial) { return partial + QStringLiteral(".tag"); }

// A temporary and, for the resumable name, the version kept beside it.
void removeTemp(const QString& temp, bool resumable) {
  QFile::remove(temp);
  if (resumable) QFile::remove(keptVersionPath(temp));
}

// Lets a temporary name go. The partial folder goes once it holds nothing
// (rmdir leaves a folder in use); a temporary beside the target leaves the
// user's folder alone.
void releaseTempName(const QString& temp, bool besideTarget) {
  std::lock_guard lock(tempNamesLock());
  resumableInUse().remove(temp);
  if (!besideTarget && !QFileInfo::exists(temp)) QDir().rmdir(QFileInfo(temp).absolutePath());
}

std::optional<KeptVersion> readKeptVersion(const QString& partial) {
  QFile file(keptVersionPath(partial));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QList<QByteArray> lines = file.read(4096).split('\n');
  if (lines.size() < 2 || lines[1].isEmpty()) return std::nullopt;
  bool ok = false;
  KeptVersion kept;
  kept.total = lines[0].toLongLong(&ok);
  if (!ok) return std::nullopt;
  kept.validator = lines[1];
  return kept;
}

void writeKeptVersion(const QString& partial, const KeptVersion& kept) {
  QFile file(keptVersionPath(partial));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;  // then the next attempt starts over
  const QByteArray text = QByteArray::number(kept.total) + '\n' + kept.validator + '\n';
  if (file.write(text) != text.size()) {
    file.close();
    file.remove();
  }
}

// What ties a reply to one version of the file: a strong entity tag, else
// the modification date; empty when the reply gives neither.
QByteArray versionOf(const QNetworkReply& reply) {
  const QByteArray tag = reply.rawHeader("ETag").trimmed();
  if (!tag.isEmpty() && !tag.startsWith("W/") && !tag.contains('\n')) return tag;
  const QByteArray modified = reply.rawHeader("Last-Modified").trimmed();
  return modified.contains('\n') ? QByteArray() : modified;
}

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

// Starts writing the bytes of [offset, offset + length) to the disk now,
// so that the sync at completion finds little left to do.
void startWriteBack(QFile& file, qint64 offset, qint64 length) {
#ifdef Q_OS_LINUX
  ::sync_file_range(file.handle(), offset, length, SYNC_FILE_RANGE_WRITE);
#else
  Q_UNUSED(file);
  Q_UNUSED(offset);
  Q_UNUSED(length);
#endif
}

// A descriptor of its own for the written file, so that the commit never
// depends on the transfer that wrote it; -1 on failure.
int duplicateHandle(int handle) {
#ifdef Q_OS_WIN
  return _dup(handle);
#else
  return ::dup(handle);
#endif
}

// A device without room says so by the error number; any other failure
// to write there is the device refusing the file.
DiskFault faultOfErrno(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return DiskFault::Full;
#endif
  return error == ENOSPC ? DiskFault::Full : DiskFault::Unwritable;
}

// Qt tells a write refused for want of room (ENOSPC) as a resource error.
DiskFault faultOf(const QFile& file) {
  return file.error() == QFileDevice::ResourceError ? DiskFault::Full : DiskFault::Unwritable;
}

// Nothing when the bytes reached the disk; else how the device failed.
std::optional<DiskFault> syncAndClose(int handle) {
#ifdef Q_OS_WIN
  const bool synced = _commit(handle) == 0;
#else
  const bool synced = ::fsync(handle) == 0;
#endif
  const int error = errno;
#ifdef Q_OS_WIN
  _close(handle);
#else
  ::close(handle);
#endif
  if (synced) return std::nullopt;
  return faultOfErrno(error);
}

// What orders a commit task after the thread that queued it, for
// DownloadThread::handedOver(); one for all commits, which run in turn.
int commitHandOver = 0;

// A complete temporary on its way to the target's name.
struct Commit {
  int handle = -1;  // see duplicateHandle
  QString temp, target;
  std::function<QString(const QString& tempPath)> accept;
  bool resumable = false;
  bool besideTarget = false;
};

// Why a complete file did not take its name: a check refused it, or the
// device (then `disk` says how).
struct CommitFailure {
  Failure failure;
  DiskFault disk = DiskFault::None;
};

// The bytes reach the disk before the file is checked and takes the target's
// name, so the name only ever shows durable, whole bytes. A failure drops
// the temporary. Runs on the commit thread.
std::optional<CommitFailure> commitFile(const Commit& c) {
  std::optional<CommitFailure> failure;
  if (const auto fault = syncAndClose(c.handle))
    failure = CommitFailure{Failure::other(QStringLiteral("Could not write ") + c.temp), *fault};
  if (!failure && c.accept) {
    const QString problem = c.accept(c.temp);
    if (!problem.isEmpty()) failure = CommitFailure{Failure::format(problem)};
  }
  if (!failure) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(c.temp.toStdU16String()),
                            std::filesystem::path(c.target.toStdU16String()), ec);
    if (ec)
      failure = CommitFailure{Failure::other(QStringLiteral("Could not save ") + c.target),
                              ec == std::errc::no_space_on_device ? DiskFault::Full : DiskFault::Unwritable};
  }
  if (failure)
    removeTemp(c.temp, c.resumable);
  else if (c.resumable)
    QFile::remove(keptVersionPath(c.temp));
  releaseTempName(c.temp, c.besideTarget);
  return failure;
}

}  // namespace

// The download-thread side of one FileTransfer: the reply, the temporary
// file and the checks. It tells its owner through queued calls only; the
// owner deletes it (on this thread) before it goes, so those calls always
// find it.
class TransferJob : public QObject {
 public:
  TransferJob(FileTransfer* owner, QUrl url, QString target, TransferOptions options)
      : _owner(owner), _url(std::move(url)), _target(std::move(target)), _options(std::move(options)) {}
  ~TransferJob() override;

  void start(DownloadThread& thread);
  // Ends the transfer for its owner and gives the outcome (the earlier one
  // when it had already ended); nothing while the complete file is being
  // committed, whose outcome the owner hears next.
  std::optional<TransferOutcome> stop(FileTransfer::Stop how);

 private:
  std::optional<QString> openTemp(bool& resume);
  void sendRequest();
  void startOver();
  void onMetaData();
  void onReadyRead();
  void onFinished();
  void handOver();
  void onCommitted(const std::optional<CommitFailure>& failure);
  bool committing() const { return _commitEnd.valid(); }
  void onTick();
  bool writeChunk(const QByteArray& chunk);
  void noteProgress();
  void tellProgress();
  void fail(Failure failure, int httpStatus = 0, DiskFault disk = DiskFault::None);
  // The device refused the temporary or its folder.
  void failOnDisk(const QString& detail, DiskFault disk = DiskFault::Unwritable);
  // Records the outcome; `tell` sends it to the owner (a stop() returns it instead).
  void end(TransferOutcome outcome, bool tell = true);
  void dropReply();
  void discardTemp();
  void releaseTemp();
  bool keepsForResume() const { return _ownsResumable && _options.resume; }
  bool followsRedirects() const { return _options.headers.isEmpty(); }
  bool tooLarge(qint64 bytes) const { return _options.maxBytes >= 0 && bytes > _options.maxBytes; }
  void failTooLarge();
  void dropKeptVersion();

  FileTransfer* _owner;
  QUrl _url;
  QString _target;
  TransferOptions _options;
  QString _tempPath;
  bool _ownsResumable = false;  // holds the target's stable ".part" name
  QFile _file;
  DownloadThread* _thread = nullptr;
  std::optional<KeptVersion> _kept;  // the version the partial file continues
  bool _startedOver = false;         // a range answer was refused once already
  QPointer<QNetworkReply> _reply;
  QTimer* _tick = nullptr;
  qint64 _offset = 0;       // bytes already in the file when the request went out
  qint64 _received = 0;     // bytes of the file so far, all written
  qint64 _writtenBack = 0;  // bytes already pushed towards the disk
  qint64 _reported = -1;    // _received as last told to the owner
  qint64 _expected = -1;    // the file's full size, -1 when unknown
  bool _chunked = false;    // the body has chunked framing (its end is told)
  int _status = 0;
  bool _headersRead = false;
  bool _oversized = false;
  std::optional<TransferOutcome> _outcome;  // once ended
  std::future<void> _commitEnd;             // while the commit thread has the file
};

TransferJob::~TransferJob() {
  // A commit under way finishes first: it may still call the caller's check.
  if (committing()) _commitEnd.wait();
  if (_reply) {
    _reply->disconnect(this);
    _reply->abort();
    delete _reply;
  }
  if (!_outcome) {
    // The owner or the application went mid-transfer: what arrived (all
    // written) stays for a later resume when this transfer may resume.
    _file.close();
    if (!keepsForResume()) discardTemp();
  }
  releaseTemp();
}

void TransferJob::start(DownloadThread& thread) {
  _thread = &thread;
  const QString scheme = _url.scheme().toLower();
  if (!_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      _url.host().isEmpty()) {
    fail(Failure::other(QStringLiteral("Only http and https addresses can be downloaded")));
    return;
  }
  const QString folder = QFileInfo(_target).absolutePath();
  if (!QDir().mkpath(folder)) {
    failOnDisk(QStringLiteral("Could not create the folder ") + folder);
    return;
  }

  bool resume = false;
  std::optional<QString> problem;  // failed only once the lock is let go: the failure takes it again
  {
    std::lock_guard lock(tempNamesLock());
    // Made under the lock: a commit on the other thread removes the partial
    // folder once it holds nothing.
    const QString partial = FileTransfer::partialFolderFor(_target);
    if (!_options.temporaryBesideTarget && !QDir().mkpath(partial))
      problem = QStringLiteral("Could not create the folder ") + partial;
    else
      problem = openTemp(resume);
  }
  if (problem) {
    failOnDisk(*problem);
    return;
  }
  _offset = resume ? _file.size() : 0;
  _received = _offset;
  _reported = _offset;
  _writtenBack = _offset;

  _tick = new QTimer(this);
  _tick->setInterval(kProgressInterval);
  connect(_tick, &QTimer::timeout, this, &TransferJob::onTick);
  sendRequest();
}

// Takes a temporary name and opens it, continuing a kept partial file when
// it may; called with tempNamesLock() held. What failed, for the log.
std::optional<QString> TransferJob::openTemp(bool& resume) {
  const QString resumable = FileTransfer::resumablePathFor(_target);
  if (_options.temporaryBesideTarget) {
    const QFileInfo target(_target);
    _tempPath = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part-") +
                QUuid::createUuid().toString(QUuid::Id128).left(8);
  } else if (!resumableInUse().contains(resumable)) {
    _ownsResumable = true;
    _tempPath = resumable;
  } else {
    _tempPath = ownTempPathFor(_target);
  }
  resumableInUse().insert(_tempPath);
  if (!_options.temporaryBesideTarget) removeStaleTemps(_target);

  _file.setFileName(_tempPath);
  if (keepsForResume() && _file.exists() && _file.size() > 0) {
    // Continued only as the version it came from, and only when its size
    // still agrees with what the caller knows and what was kept.
    _kept = readKeptVersion(_tempPath);
    const qint64 total = _kept ? _kept->total : -1;
    const bool agrees =
        total < 0 || ((_options.expectedSize <= 0 || total == _options.expectedSize) && _file.size() < total);
    if (_kept && !agrees) _kept.reset();
    resume = _kept.has_value();
  }
  if (!resume && _ownsResumable) QFile::remove(keptVersionPath(_tempPath));
  // Unbuffered: the blocks are large already, and each goes out at once.
  const QIODevice::OpenMode mode =
      QIODevice::WriteOnly | QIODevice::Unbuffered | (resume ? QIODevice::Append : QIODevice::Truncate);
  if (!_file.open(mode)) return QStringLiteral("Could not write ") + _tempPath;
  return std::nullopt;
}

void TransferJob::sendRequest() {
  QNetworkRequest request(_url);
  request.setAttribute(
      QNetworkRequest::RedirectPolicyAttribute,
      followsRedirects() ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("Accept-Encoding", "identity");  // the announced length is the file's length
  for (const auto& [name, value] : _options.headers) request.setRawHeader(name, value);
  if (_offset > 0) {
    request.setRawHeader("Range", "bytes=" + QByteArray::number(_offset) + "-");
    // The rest of the same version, else the whole of the new one.
    request.setRawHeader("If-Range", _kept->validator);
  }
  request.setTransferTimeout(static_cast<int>(_options.idleTimeout.count()));
  _reply = _thread->manager().get(request);
  _reply->setReadBufferSize(kReadBuffer);
  connect(_reply, &QNetworkReply::metaDataChanged, this, &TransferJob::onMetaData);
  connect(_reply, &QNetworkReply::readyRead, this, &TransferJob::onReadyRead);
  connect(_reply, &QNetworkReply::finished, this, &TransferJob::onFinished);
}

// A range answer that belongs to another version of the file: drop the
// partial file and ask for the whole file once more.
void TransferJob::startOver() {
  if (_startedOver) {
    fail(Failure::format(QStringLiteral("The server sent another version of the file")), _status);
    return;
  }
  _startedOver = true;
  _reply->disconnect(this);
  _reply->abort();
  _reply->deleteLater();
  _reply = nullptr;
  dropKeptVersion();
  _file.resize(0);
  _file.seek(0);
  _offset = _received = _reported = _writtenBack = 0;
  _status = 0;
  _headersRead = false;
  sendRequest();
}

void TransferJob::dropKeptVersion() {
  _kept.reset();
  if (_ownsResumable) QFile::remove(keptVersionPath(_tempPath));
}

void TransferJob::onMetaData() {
  if (_outcome || _headersRead || !_reply) return;
  const QVariant statusAttr = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statusAttr.isValid()) return;
  _status = statusAttr.toInt();
  if (_status >= 300 && _status < 400 && followsRedirects() &&
      _reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
    return;  // the manager follows it
  _headersRead = true;

  if (_status == 200) {
    // The whole file: a new version, or a server that ignored our range.
    if (keepsForResume()) dropKeptVersion();
    if (_offset > 0) {
      _file.resize(0);
      _file.seek(0);
      _offset = 0;
      _received = 0;
      _reported = 0;
      _writtenBack = 0;
    }
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    _expected = length.isValid() ? length.toLongLong() : _options.expectedSize;
    _chunked = _reply->rawHeader("Transfer-Encoding").trimmed().toLower() == "chunked";
    if (tooLarge(_expected)) {
      failTooLarge();
      return;
    }
    // Kept before any byte is written, so a partial file always has its version.
    if (keepsForResume()) {
      const QByteArray version = versionOf(*_reply);
      if (!version.isEmpty()) writeKeptVersion(_tempPath, {version, length.isValid() ? _expected : -1});
    }
    return;
  }
  if (_status == 206) {
    if (_offset == 0) {
      fail(Failure::format(QStringLiteral("The server sent part of the file without being asked")), _status);
      return;
    }
    static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+)$"));
    const auto m = range.match(QString::fromLatin1(_reply->rawHeader("Content-Range")).trimmed());
    if (!m.hasMatch() || m.captured(1).toLongLong() != _offset ||
        m.captured(2).toLongLong() + 1 != m.captured(3).toLongLong()) {
      fail(Failure::format(QStringLiteral("The server sent another part of the file than asked")), _status);
      return;
    }
    const qint64 total = m.captured(3).toLongLong();
    // A server that ignores If-Range still shows another version by its
    // total or its validator.
    const QByteArray version = versionOf(*_reply);
    if ((_kept->total >= 0 && total != _kept->total) ||
        (_options.expectedSize > 0 && total != _options.expectedSize) ||
        (!version.isEmpty() && version != _kept->validator)) {
      startOver();
      return;
    }
    _expected = total;
    return;
  }
  fail(Failure::other(QStringLiteral("HTTP ") + QString::number(_status) + QStringLiteral(" from ") +
                      FileTransfer::displayUrl(_url)),
       _status);
}

void TransferJob::onReadyRead() {
  if (!_headersRead) onMetaData();
  if (_outcome || !_reply || !_headersRead) return;
  bool any = false;
  for (qint64 available = _reply->bytesAvailable(); available > 0; available = _reply->bytesAvailable()) {
    // All that is buffered at once: mostly one piece as the network layer
    // handed it over, taken without a copy and written as it is.
    const QByteArray chunk = _reply->read(available);
    if (chunk.isEmpty()) break;
    any = true;
    _received += chunk.size();
    if (_expected >= 0 && _received > _expected) {
      fail(Failure::format(QStringLiteral("The server sent more than the announced length")), _status);
      return;
    }
    if (tooLarge(_received)) {
      failTooLarge();
      return;
    }
    if (!writeChunk(chunk)) return;
  }
  if (any) noteProgress();
}

// Writes received bytes at once (a pause or a crash keeps all that
// arrived); a failure fails the transfer. A short write is followed by one
// for the rest, which tells why the device took no more.
bool TransferJob::writeChunk(const QByteArray& chunk) {
  for (qint64 written = 0; written < chunk.size();) {
    const qint64 step = _file.write(chunk.constData() + written, chunk.size() - written);
    if (step <= 0) {
      failOnDisk(QStringLiteral("Could not write ") + _tempPath, faultOf(_file));
      return false;
    }
    written += step;
  }
  if (_received - _writtenBack >= kWriteBackStep) {
    startWriteBack(_file, _writtenBack, _received - _writtenBack);
    _writtenBack = _received;
  }
  return true;
}

void TransferJob::noteProgress() {
  if (_tick->isActive()) return;  // the next tick tells it
  tellProgress();
  _tick->start();
}

// A tick tells the progress made since the last one; a tick with nothing
// new stops the timer until bytes arrive again.
void TransferJob::onTick() {
  if (_outcome || committing()) return;
  if (_received == _reported) {
    _tick->stop();
    return;
  }
  tellProgress();
}

void TransferJob::tellProgress() {
  if (_received == _reported) return;
  _reported = _received;
  FileTransfer* owner = _owner;
  const qint64 received = _received, total = _expected;
  QMetaObject::invokeMethod(
      owner, [owner, received, total] { owner->onJobProgress(received, total); }, Qt::QueuedConnection);
}

void TransferJob::onFinished() {
  if (_outcome || !_reply) return;
  QNetworkReply* const reply = _reply;
  if (!_headersRead) onMetaData();
  if (_outcome || _reply != reply) return;  // ended, or the whole file asked for again
  // Bytes that came before a cut are still buffered: kept, they are not
  // asked for again.
  if (_reply->error() != QNetworkReply::NoError && _headersRead) {
    onReadyRead();
    if (_outcome) return;
  }
  if (_reply->error() != QNetworkReply::NoError || !_headersRead) {
    // The reply's own error text holds the whole address (a signed query too).
    fail(networkFailure(_reply->error(), QStringLiteral("Download of ") + FileTransfer::displayUrl(_url) +
                                             QStringLiteral(" failed (network error ") +
                                             QString::number(static_cast<int>(_reply->error())) +
                                             QLatin1Char(')')),
         _status);
    return;
  }
  onReadyRead();
  if (_outcome) return;
  // A body that ends when the connection closes looks complete however
  // early the connection was cut.
  if (_expected < 0 && !_chunked) {
    fail(Failure::format(QStringLiteral("The server did not say how long the file is")), _status);
    return;
  }
  if (_expected >= 0 && _received != _expected) {
    fail(Failure::connection(QStringLiteral("The download of ") + FileTransfer::displayUrl(_url) +
                             QStringLiteral(" ended early")),
         _status);
    return;
  }
  handOver();
}

// Every byte is in and checked: the owner hears it now, and the sync, the
// last check and the rename run on the commit thread, while this thread
// goes on with the other transfers' bytes.
void TransferJob::handOver() {
  Commit c;
  c.handle = duplicateHandle(_file.handle());
  _file.close();
  if (c.handle < 0) {
    failOnDisk(QStringLiteral("Could not write ") + _tempPath);
    return;
  }
  if (_tick) _tick->stop();
  dropReply();
  tellProgress();  // the last bytes, before the outcome
  FileTransfer* owner = _owner;
  const qint64 bytes = _received;
  QMetaObject::invokeMethod(
      owner, [owner, bytes] { owner->onJobReceived(bytes); }, Qt::QueuedConnection);

  c.temp = _tempPath;
  c.target = _target;
  c.accept = _options.accept;
  c.resumable = _ownsResumable;
  c.besideTarget = _options.temporaryBesideTarget;
  _tempPath.clear();  // the commit owns the temporary and its name now
  auto finished = std::make_shared<std::promise<void>>();
  _commitEnd = finished->get_future();
  QPointer<TransferJob> self(this);
  QObject* root = _thread->root();
  std::function<void()> commit = [c = std::move(c), self, root, finished] {
    DownloadThread::tookOver(&commitHandOver);
    std::optional<CommitFailure> failure = commitFile(c);
    QMetaObject::invokeMethod(
        root,
        [self, failure] {
          if (self) self->onCommitted(failure);
        },
        Qt::QueuedConnection);
    finished->set_value();
  };
  DownloadThread::handedOver(&commitHandOver);
  _thread->commits().start(std::move(commit));
}

void TransferJob::onCommitted(const std::optional<CommitFailure>& failure) {
  _commitEnd = {};
  if (failure) {
    fail(failure->failure, _status, failure->disk);
    return;
  }
  TransferOutcome outcome;
  outcome.status = TransferOutcome::Status::Completed;
  outcome.httpStatus = _status;
  outcome.bytes = _received;
  end(std::move(outcome));
}

std::optional<TransferOutcome> TransferJob::stop(FileTransfer::Stop how) {
  if (_outcome) return *_outcome;
  if (committing()) return std::nullopt;  // whole already: its completion follows
  TransferOutcome outcome;
  outcome.httpStatus = _status;
  if (how == FileTransfer::Stop::Cancel) {
    outcome.status = TransferOutcome::Status::Cancelled;
    _file.close();
    discardTemp();
  } else {
    outcome.status = TransferOutcome::Status::Paused;
    _file.close();
    if (!_ownsResumable) discardTemp();
  }
  end(outcome, false);
  return *_outcome;
}

void TransferJob::failOnDisk(const QString& detail, DiskFault disk) {
  fail(Failure::other(detail), _status, disk);
}

void TransferJob::fail(Failure failure, int httpStatus, DiskFault disk) {
  if (_outcome) return;
  // Only a transfer cut by the network keeps its bytes, and only for resuming.
  const bool cut = failure.kind == Failure::Kind::Connection || failure.kind == Failure::Kind::Timeout;
  const bool keep = cut && keepsForResume() && _headersRead;
  _file.close();
  if (!keep) discardTemp();
  TransferOutcome outcome;
  outcome.status = TransferOutcome::Status::Failed;
  outcome.httpStatus = httpStatus;
  outcome.failure = std::move(failure);
  outcome.oversized = _oversized;
  outcome.disk = disk;
  outcome.length = _expected >= 0 ? _expected : _options.expectedSize;
  end(std::move(outcome));
}

void TransferJob::failTooLarge() {
  _oversized = true;
  fail(Failure::format(QStringLiteral("The file is larger than ") + QString::number(_options.maxBytes) +
                       QStringLiteral(" bytes")),
       _status);
}

void TransferJob::end(TransferOutcome outcome, bool tell) {
  _outcome = std::move(outcome);
  if (_tick) _tick->stop();
  dropReply();
  releaseTemp();
  if (!tell) return;
  FileTransfer* owner = _owner;
  QMetaObject::invokeMethod(
      owner, [owner, ended = *_outcome] { owner->onJobEnded(ended); }, Qt::QueuedConnection);
}

void TransferJob::dropReply() {
  if (!_reply) return;
  _reply->disconnect(this);
  if (_reply->isRunning()) _reply->abort();
  _reply->deleteLater();
  _reply = nullptr;
}

void TransferJob::discardTemp() {
  if (!_tempPath.isEmpty()) removeTemp(_tempPath, _ownsResumable);
}

void TransferJob::releaseTemp() {
  if (!_tempPath.isEmpty()) releaseTempName(_tempPath, _options.temporaryBesideTarget);
}

FileTransfer::FileTransfer(QUrl url, QString target, TransferOptions options, QObject* parent)
    : QObject(parent), _url(std::move(url)), _target(std::move(target)), _options(std::move(options)) {}

FileTransfer::~FileTransfer() {
  // The job settles the file as the transfer allows (kept for resuming or
  // dropped); no call of it can reach this object afterwards.
  if (_job && DownloadThread::get()) DownloadThread::runAndWait(_job, [this] { delete _job.data(); });
}

QString FileTransfer::displayUrl(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString FileTransfer::partialFolderFor(const QString& target) {
  const QFileInfo folder(QFileInfo(target).absolutePath());
  return folder.absolutePath() + QStringLiteral("/.partial-") + folder.fileName();
}

QString FileTransfer::resumablePathFor(const QString& target) {
  return partialFolderFor(target) + QLatin1Char('/') + QFileInfo(target).fileName() + QStringLiteral(".part");
}

void FileTransfer::discardResumable(const QString& target) {
  const QString path = resumablePathFor(target);
  std::lock_guard lock(tempNamesLock());
  if (resumableInUse().contains(path)) return;
  QFile::remove(path);
  QFile::remove(keptVersionPath(path));
}

void FileTransfer::start() {
  if (_started || _ended) return;
  _started = true;
  DownloadThread* thread = DownloadThread::get();
  if (!thread) {  // the application is going
    QTimer::singleShot(0, this, [this] {
      TransferOutcome outcome;
      outcome.failure = Failure::other(QStringLiteral("Downloads have stopped"));
      onJobEnded(outcome);
    });
    return;
  }
  auto* job = new TransferJob(this, _url, _target, _options);
  job->moveToThread(thread->root()->thread());
  _job = job;
  QMetaObject::invokeMethod(
      thread->root(),
      [thread, job] {
        job->setParent(thread->root());
        job->start(*thread);
      },
      Qt::QueuedConnection);
}

void FileTransfer::cancel() { stop(Stop::Cancel); }
void FileTransfer::pause() { stop(Stop::Pause); }

void FileTransfer::stop(Stop how) {
  if (_ended) return;
  std::optional<TransferOutcome> outcome{TransferOutcome{}};
  outcome->status =
      how == Stop::Cancel ? TransferOutcome::Status::Cancelled : TransferOutcome::Status::Paused;
  // Waits for the download thread, which never waits for this one.
  if (_job && DownloadThread::get())
    DownloadThread::runAndWait(_job, [this, how, &outcome] { outcome = _job->stop(how); });
  if (outcome) onJobEnded(*outcome);
}

void FileTransfer::onJobReceived(qint64 bytes) {
  if (!_ended) Q_EMIT received(bytes);
}

QString failureText(const TransferOutcome& outcome) {
  switch (outcome.disk) {
    case DiskFault::Full:
      return QStringLiteral(
          "There is not enough space on this device to save the file. Free some space and try again.");
    case DiskFault::Unwritable:
      return QStringLiteral("Could not save the file.");
    case DiskFault::None:
      break;
  }
  const Failure failure = outcome.failure.value_or(Failure::other(QString()));
  // A status the transfer refused is the server's answer, not the connection's.
  const int status = outcome.httpStatus;
  if (status != 0 && status != 200 && status != 206)
    return ErrorMessagesEn::unhandledException().message.value_or(QString());
  // The server answered and the file had begun: the connection was not refused but lost.
  if (status != 0 && failure.kind == Failure::Kind::Connection)
    return QStringLiteral("The download was interrupted. Check your connection and try again.");
  return ErrorHelper::failure(failure).message.value_or(QString());
}

QString unstorableText() { return QStringLiteral("This file cannot be saved because of its name."); }

void FileTransfer::onJobProgress(qint64 received, qint64 total) {
  if (!_ended) Q_EMIT progress(received, total);
}

void FileTransfer::onJobEnded(const TransferOutcome& outcome) {
  if (_ended) return;
  _ended = true;
  Q_EMIT finished(outcome);
}

}  // namespace ovk::downloads
