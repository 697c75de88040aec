#pragma once

#include <QList>
#include <QObject>

#include <optional>

namespace ovk {

enum class ConnectionKind { None, Bluetooth, Wifi, Ethernet, Mobile, Vpn, Other };

// Where the machine's list of connection kinds comes from.
class ConnectivitySource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The current kinds; nothing when the check fails.
  virtual std::optional<QList<ConnectionKind>> current() = 0;
  // Begins reporting changes through kindsChanged().
  virtual void watch() = 0;

 Q_SIGNALS:
  void kindsChanged(const QList<ConnectionKind>& kinds);
};

// The platform's network information; where it has no backend (no
// NetworkManager), the network interfaces, looked at every few seconds.
class SystemConnectivitySource : public ConnectivitySource {
  Q_OBJECT
 public:
  static constexpr int kPollMilliseconds = 5000;

  explicit SystemConnectivitySource(QObject* parent = nullptr);

  std::optional<QList<ConnectionKind>> current() override;
  void watch() override;

 private:
  bool _hasBackend = false;
  QList<ConnectionKind> _last;
};

// The interface rule: an interface that is up and running, not loopback,
// with an address counts as a connection of its kind.
struct InterfaceState {
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasAddress = false;
  ConnectionKind kind = ConnectionKind::Other;
};
QList<ConnectionKind> kindsFromInterfaces(const QList<InterfaceState>& interfaces);

}  // namespace ovk
