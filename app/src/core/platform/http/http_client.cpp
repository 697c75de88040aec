#include "core/platform/http/http_client.h"

#include "core/platform/scope/app_env.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace ovk::http {
namespace {

constexpr int kMaxRedirects = 10;

int defaultPort(const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower() &&
         a.port(defaultPort(a.scheme().toLower())) == b.port(defaultPort(b.scheme().toLower()));
}

bool isHttpScheme(const QUrl& url) {
  const QString s = url.scheme().toLower();
  return s == QLatin1String("http") || s == QLatin1String("https");
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Network-layer errors (1..99) and proxy errors (101..199) mean no usable reply.
bool isConnectionError(QNetworkReply::NetworkError e) {
  return e != QNetworkReply::NoError && e != QNetworkReply::OperationCanceledError &&
         static_cast<int>(e) < 200;
}

// POST and PATCH may act twice when sent twice (a second payment prompt).
bool isIdempotent(const QByteArray& verb) { return verb != "POST" && verb != "PATCH"; }

// A request body Qt can rewind only once the server has answered. Qt sends
// a request again when its connection drops before the reply; it must rewind
// the body for that, which this one refuses, so the request fails instead.
// (Qt also rewinds a body on a 307 or 308 in case it follows: allowed.)
class OneShotBody final : public QIODevice {
 public:
  explicit OneShotBody(QByteArray bytes) : _bytes(std::move(bytes)) { open(ReadOnly | Unbuffered); }
  void answeredBy(const QNetworkReply* reply) { _reply = reply; }

  bool isSequential() const override { return true; }
  bool reset() override {
    if (_reply == nullptr || !_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
      return false;
    _read = 0;
    return true;
  }
  qint64 bytesAvailable() const override { return _bytes.size() - _read; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = std::min(maxSize, _bytes.size() - _read);
    std::memcpy(data, _bytes.constData() + _read, size_t(n));
    _read += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray _bytes;
  qint64 _read = 0;
  const QNetworkReply* _reply = nullptr;
};

// A reply's body leaves Qt's buffer at most this much per turn of the event
// loop. While the thread is busy Qt joins what arrives into one readyRead, so
// a long body read at once would stall the window for its whole copy.
constexpr qint64 kReadPiece = 1024 * 1024;

// Takes a reply's body as it arrives, so Qt's buffer never holds a second
// copy, and aborts the reply once the body passes the size limit.
class BodyReader final {
 public:
  explicit BodyReader(QNetworkReply* reply) : _reply(reply) {
    _next.setSingleShot(true);
    _next.setInterval(0);
    _connections[0] = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] {
      const qint64 announced = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
      if (announced > 0) _bytes.reserve(std::min(announced, SendLimits::maxReplyBytes));
    });
    _connections[1] = QObject::connect(reply, &QIODevice::readyRead, reply, [this] { readSome(); });
    _connections[2] = QObject::connect(&_next, &QTimer::timeout, reply, [this] { readSome(); });
  }
  ~BodyReader() {
    for (const auto& c : _connections) QObject::disconnect(c);
  }
  Q_DISABLE_COPY_MOVE(BodyReader)

  // Reads what the reply still holds, a piece a turn; awaited once it has finished.
  QCoro::Task<void> finish() {
    _next.stop();
    while (readPiece()) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  }
  bool tooLarge() const { return _tooLarge; }
  QByteArray take() { return std::move(_bytes); }

 private:
  void readSome() {
    if (readPiece()) _next.start();
  }
  // One piece; true while Qt holds more of the body.
  bool readPiece() {
    if (_tooLarge) return false;
    const qint64 available = _reply->bytesAvailable();
    if (_bytes.size() + available > SendLimits::maxReplyBytes) {
      _tooLarge = true;
      _bytes.clear();
      _reply->abort();
      return false;
    }
    if (available <= 0) return false;
    // Straight into the body (its announced length is reserved), not through a copy of each chunk.
    const qint64 wanted = std::min(available, kReadPiece);
    const qsizetype at = _bytes.size();
    _bytes.resize(at + wanted);
    const qint64 got = _reply->read(_bytes.data() + at, wanted);
    _bytes.resize(at + std::max<qint64>(got, 0));
    return got > 0 && _reply->bytesAvailable() > 0;
  }

  QNetworkReply* _reply;
  QByteArray _bytes;
  bool _tooLarge = false;
  // The next piece of a body that came faster than a piece a turn.
  QTimer _next;
  QMetaObject::Connection _connections[3];
};

struct Hop {
  QUrl url;
  QByteArray verb;
  QByteArray body;
  bool withBearer = false;
};

QNetworkRequest makeRequest(const HttpRequest& req, const Hop& hop) {
  QNetworkRequest qr(hop.url);
  // Redirects are ours to follow: Qt would forward every header to any origin.
  qr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Qt's own transfer time-out reports a user cancel; the time limit is ours.
  qr.setTransferTimeout(0);
  for (const auto& h : req.headers()) {
    if (hop.body.isEmpty() && hop.verb == "GET" &&
        h.first.compare("Content-Type", Qt::CaseInsensitive) == 0 && h.second != "application/json") {
      continue;
    }
    qr.setRawHeader(h.first, h.second);
  }
  if (hop.withBearer && req.bearerToken())
    qr.setRawHeader("Authorization", "Bearer " + req.bearerToken()->toUtf8());
  if (!isIdempotent(hop.verb)) {
    // Qt would otherwise copy the body into a buffer it can rewind.
    qr.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    qr.setHeader(QNetworkRequest::ContentLengthHeader, hop.body.size());
  }
  return qr;
}

QNetworkReply* start(QNetworkAccessManager& manager, const HttpRequest& req, const Hop& hop) {
  const QNetworkRequest qr = makeRequest(req, hop);
  if (isIdempotent(hop.verb)) return manager.sendCustomRequest(qr, hop.verb, hop.body);
  auto* body = new OneShotBody(hop.body);
  QNetworkReply* reply = manager.sendCustomRequest(qr, hop.verb, body);
  body->setParent(reply);
  body->answeredBy(reply);
  return reply;
}

bool hasDotSegment(const QUrl& url) {
  const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
  return std::any_of(segments.begin(), segments.end(), [](const QString& s) {
    const QString decoded = QUrl::fromPercentEncoding(s.toLatin1());
    return decoded == QLatin1String(".") || decoded == QLatin1String("..");
  });
}

}  // namespace

HttpClient::HttpClient() : _manager(std::make_unique<QNetworkAccessManager>()) {}
HttpClient::~HttpClient() = default;

QCoro::Task<HttpResult> send(HttpRequest request) {
  const std::shared_ptr<HttpClient> client = AppEnv::shared<HttpClient>();
  Hop hop{request.url(), request.verb(), request.bodyBytes(), request.bearerToken().has_value()};
  if (!hop.url.isValid() || !isHttpScheme(hop.url)) {
    co_return Failure::other(QStringLiteral("not an http(s) address"));
  }
  // Qt decodes "%2E" and drops dot segments on the way out, so an id of "."
  // or ".." would reach another endpoint: such a request is never sent.
  if (hasDotSegment(hop.url)) co_return Failure::other(QStringLiteral("a path segment is \".\" or \"..\""));

  // One deadline for the whole exchange, redirects included.
  const std::chrono::milliseconds limit = request.timeLimit().value_or(SendLimits::defaultTimeLimit);
  QTimer deadline;
  deadline.setSingleShot(true);
  bool timedOut = false;
  deadline.start(limit);

  for (int hops = 0;; ++hops) {
    QPointer<QNetworkReply> reply = start(client->manager(), request, hop);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply.data(), [](QNetworkReply* r) { r->deleteLater(); });
    const auto connection = QObject::connect(&deadline, &QTimer::timeout, reply.data(), [&timedOut, reply] {
      timedOut = true;
      if (reply) reply->abort();
    });
    BodyReader body(reply.data());
    if (timedOut || !deadline.isActive()) {
      timedOut = true;
      reply->abort();
    }
    if (!reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
    QObject::disconnect(connection);
    co_await body.finish();

    if (timedOut)
      co_return Failure::timeout(QStringLiteral("no reply within %1 ms").arg(qint64(limit.count())));
    if (body.tooLarge()) {
      co_return Failure::format(
          QStringLiteral("the reply is larger than %1 bytes").arg(SendLimits::maxReplyBytes));
    }
    const auto error = reply->error();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isConnectionError(error)) co_return Failure::connection(reply->errorString());
    if (error == QNetworkReply::ContentReSendError) {
      co_return Failure::connection(
          QStringLiteral("the connection was lost before the reply; a %1 is not sent again")
              .arg(QLatin1String(hop.verb)));
    }
    if (error == QNetworkReply::OperationCanceledError)
      co_return Failure::other(QStringLiteral("request cancelled"));
    if (!statusAttr.isValid()) co_return Failure::other(reply->errorString());

    HttpResponse response;
    response.status = statusAttr.toInt();
    response.headers = reply->rawHeaderPairs();
    response.bytes = body.take();

    const auto location = response.header("Location");
    if (!isRedirect(response.status) || !location) co_return response;
    if (hops >= kMaxRedirects) co_return Failure::other(QStringLiteral("too many redirects"));
    const QUrl next = hop.url.resolved(QUrl::fromEncoded(*location));
    if (!next.isValid() || !isHttpScheme(next))
      co_return Failure::other(QStringLiteral("redirect to a non-http address"));
    if (hop.url.scheme().toLower() == QLatin1String("https") &&
        next.scheme().toLower() != QLatin1String("https")) {
      co_return Failure::other(QStringLiteral("redirect from https to http refused"));
    }
    // A 301, 302 or 303 would turn another method into a GET elsewhere, and
    // that GET's answer would be read as this request's.
    if (hop.verb != "GET" && response.status != 307 && response.status != 308) {
      co_return Failure::other(
          QStringLiteral("a %1 redirected with %2").arg(QString::fromLatin1(hop.verb)).arg(response.status));
    }
    if (!sameOrigin(hop.url, next)) hop.withBearer = false;
    hop.url = next;
  }
}

}  // namespace ovk::http
