#pragma once

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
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

// The machine's connection kinds, read afresh from its network interfaces on
// every call and, once watched, looked at again every check period. The
// platform's network information only makes a change known sooner: its
// backend can load with no network manager behind it, and then it neither
// signals nor follows the network.
class SystemConnectivitySource final : public ConnectivitySource {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kCheckPeriod = std::chrono::seconds(5);

  using InterfaceReader = std::function<QList<InterfaceState>()>;
  // Calls `changed` while `context` lives, whenever the platform tells of a
  // network change; does nothing where no backend loads.
  using ChangeNotices = std::function<void(QObject* context, std::function<void()> changed)>;

  // The machine's own interfaces and network information.
  explicit SystemConnectivitySource(QObject* parent = nullptr);
  SystemConnectivitySource(InterfaceReader interfaces, ChangeNotices notices,
                           std::chrono::milliseconds checkPeriod, QObject* parent = nullptr);

  std::optional<QList<ConnectionKind>> current() override;
  void watch() override;

 private:
  // Reports the kinds when they differ from the last ones reported.
  void check();

  InterfaceReader _interfaces;
  ChangeNotices _notices;
  std::chrono::milliseconds _checkPeriod;
  bool _watching = false;
  QList<ConnectionKind> _last;
};

}  // namespace ovk
