/*
 * Reports which kinds of connection the machine has, from Qt's network information when a backend
 * loads and from the list of network interfaces otherwise. The constructor settles which source is
 * used; current() answers a single question, and watch() either forwards the backend's signals or
 * polls the interfaces and compares each result with the last.
 */
#include "platform/connectivity/connectivity_source.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

namespace ovk {
namespace {

ConnectionKind kindOf(QNetworkInterface::InterfaceType type) {
  switch (type) {
    case QNetworkInterface::Ethernet:
      return ConnectionKind::Ethernet;
    case QNetworkInterface::Ieee80211:
      return ConnectionKind::Wifi;
    case QNetworkInterface::Ieee80216:
    case QNetworkInterface::Phonet:
      return ConnectionKind::Mobile;
    // Goes by the interface type alone, so any point-to-point or virtual link counts as a VPN.
    case QNetworkInterface::Virtual:
    case QNetworkInterface::Ppp:
      return ConnectionKind::Vpn;
    default:
      return ConnectionKind::Other;
  }
}

QList<ConnectionKind> interfaceKinds() {
  QList<InterfaceState> states;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto flags = i.flags();
    // The values fill InterfaceState by position: up, running, loopback, has an address, kind.
    states.append({flags.testFlag(QNetworkInterface::IsUp), flags.testFlag(QNetworkInterface::IsRunning),
                   flags.testFlag(QNetworkInterface::IsLoopBack) || i.type() == QNetworkInterface::Loopback,
                   !i.addressEntries().isEmpty(), kindOf(i.type())});
  }
  return kindsFromInterfaces(states);
}

ConnectionKind kindOf(QNetworkInformation::TransportMedium medium) {
  switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return ConnectionKind::Ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
      return ConnectionKind::Wifi;
    case QNetworkInformation::TransportMedium::Cellular:
      return ConnectionKind::Mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
      return ConnectionKind::Bluetooth;
    default:
      return ConnectionKind::Other;
  }
}

}  // namespace

QList<ConnectionKind> kindsFromInterfaces(const QList<InterfaceState>& interfaces) {
  QList<ConnectionKind> kinds;
  for (const auto& i : interfaces) {
    if (i.up && i.running && !i.loopback && i.hasAddress) kinds.append(i.kind);
  }
  // The result is never empty: no usable interface gives a single None. Duplicates stay, so two
  // live wired interfaces give Ethernet twice.
  if (kinds.isEmpty()) kinds.append(ConnectionKind::None);
  return kinds;
}

SystemConnectivitySource::SystemConnectivitySource(QObject* parent) : ConnectivitySource(parent) {
  // The backend must be loaded first, since instance() has nothing to return until then.
  _hasBackend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) &&
                QNetworkInformation::instance() != nullptr;
}

std::optional<QList<ConnectionKind>> SystemConnectivitySource::current() {
  if (_hasBackend) {
    const auto* info = QNetworkInformation::instance();
    switch (info->reachability()) {
      case QNetworkInformation::Reachability::Disconnected:
        return QList<ConnectionKind>{ConnectionKind::None};
      case QNetworkInformation::Reachability::Unknown:
        break;  // the interfaces tell
      // Any other reachability counts as connected, even when only the local network can be
      // reached.
      default:
        return QList<ConnectionKind>{kindOf(info->transportMedium())};
    }
  }
  return interfaceKinds();
}

void SystemConnectivitySource::watch() {
  if (_hasBackend) {
    auto* info = QNetworkInformation::instance();
    const auto report = [this] {
      // The state is read afresh for either signal, so a change that fires both may be reported
      // twice with the same list.
      if (auto kinds = current()) Q_EMIT kindsChanged(*kinds);
    };
    connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, report);
    return;
  }
  // The state at the start is the baseline, so the first report comes only after a real change.
  // Callers wanting the starting state ask current().
  _last = interfaceKinds();
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] {
    const auto kinds = interfaceKinds();
    if (kinds == _last) return;
    _last = kinds;
    Q_EMIT kindsChanged(kinds);
  });
  timer->start(kPollMilliseconds);
}

}  // namespace ovk
