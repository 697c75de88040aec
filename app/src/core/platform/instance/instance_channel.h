#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace ovk {

// How a second start of OVK reaches the one already running: a local socket
// named after the user's box folder (so per user), which only that user may
// connect to. The running OVK listens; a second start asks it to show its
// window and learns whether it answered.
class InstanceChannel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(InstanceChannel)

 public:
  static constexpr int kAnswerTimeoutMs = 2000;

  explicit InstanceChannel(const QString& boxFolder, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // The socket's name for `boxFolder`.
  static QString nameFor(const QString& boxFolder);

  // Whether an OVK listens on this channel and took the request to show its
  // window (waits up to kAnswerTimeoutMs for its answer).
  [[nodiscard]] bool askRunningToShow() const;

  // Starts listening, taking over a socket left behind by an OVK that ended
  // without closing it; false when another one listens or the socket cannot
  // be made.
  bool listen();
  void close();
  bool isListening() const;

 Q_SIGNALS:
  // A second start asked this OVK to show its window.
  void showRequested();

 private:
  void answer();

  QString _name;
  QLocalServer* _server = nullptr;
};

}  // namespace ovk
