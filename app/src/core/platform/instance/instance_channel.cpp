/*
 * Two processes given the same folder derive the same socket name and so find each other. The
 * asking side connects, sends one line and blocks for one line back; the listening side works from
 * the event loop, where answer() replies and emits showRequested().
 */
#include "core/platform/instance/instance_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace ovk {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
constexpr int kConnectTimeoutMs = 1000;

}  // namespace

InstanceChannel::InstanceChannel(const QString& boxFolder, QObject* parent)
    : QObject(parent), _name(nameFor(boxFolder)) {}

InstanceChannel::~InstanceChannel() { close(); }

QString InstanceChannel::nameFor(const QString& boxFolder) {
  // A short, fixed name: socket paths are limited in length.
  const QByteArray folder = QDir::cleanPath(QDir(boxFolder).absolutePath()).toUtf8();
  // 24 hex digits keep 96 bits of the hash. Cleaning the path first gives "/a/b/" and "/a/./b" the
  // same name.
  return QStringLiteral("ovk-") +
         QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

bool InstanceChannel::askRunningToShow() const {
  QLocalSocket socket;
  socket.connectToServer(_name);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
  // The time limit starts anew for each chunk. A time-out or lost connection ends the loop, and a
  // partial reply does not equal kShown.
  QByteArray reply;
  while (!reply.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs)) reply += socket.readAll();
  return reply == kShown;
}

bool InstanceChannel::listen() {
  if (isListening()) return true;
  // A socket that takes connections belongs to a running OVK; only a dead
  // one's is taken over.
  {
    QLocalSocket probe;
    probe.connectToServer(_name);
    if (probe.waitForConnected(kConnectTimeoutMs)) return false;
  }
  // On Unix a leftover socket file would make listen() fail, so it goes first, but only after the
  // probe found nobody.
  QLocalServer::removeServer(_name);
  _server = new QLocalServer(this);
  // Takes effect only when set before listen().
  _server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!_server->listen(_name)) {
    delete _server;
    _server = nullptr;
    return false;
  }
  connect(_server, &QLocalServer::newConnection, this, &InstanceChannel::answer);
  return true;
}

void InstanceChannel::close() {
  if (!_server) return;
  _server->close();
  // Accepted sockets are children of the server and go with it.
  delete _server;
  _server = nullptr;
}

bool InstanceChannel::isListening() const { return _server && _server->isListening(); }

void InstanceChannel::answer() {
  while (QLocalSocket* socket = _server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // "show" without its newline waits for more data; six bytes without one are dropped.
      if (!socket->canReadLine()) {
        // Anything longer than the request is not one.
        if (socket->bytesAvailable() > kShowRequest.size()) socket->disconnectFromServer();
        return;
      }
      if (socket->readLine() == kShowRequest) {
        socket->write(kShown);
        // Pushes the answer out before the signal's handlers run, as the asker waits only a
        // limited time.
        socket->flush();
        Q_EMIT showRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace ovk
