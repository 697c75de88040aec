/*
 * Derives the machine's connection kinds from its network interfaces and reports when they change.
 * The reader and the source of change notices are passed in as functions; the short constructor
 * supplies the real ones. After watch(), both a repeating timer and the platform's notices lead to
 * check(), which compares a fresh reading with _last and signals only a difference.
 */
#include "core/platform/connectivity/connectivity_source.h"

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
    case QNetworkInterface::Virtual:
    case QNetworkInterface::Ppp:
      return ConnectionKind::Vpn;
    default:
      return ConnectionKind::Other;
  }
}

QList<InterfaceState> machineInterfaces() {
  QList<InterfaceState> states;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto flags = i.flags();
    // The order of these values must match the members of InterfaceState, since they are filled by
    // position. Either the flag or the type is enough to mark a loopback.
    states.append({flags.testFlag(QNetworkInterface::IsUp), flags.testFlag(QNetworkInterface::IsRunning),
                   flags.testFlag(QNetworkInterface::IsLoopBack) || i.type() == QNetworkInterface::Loopback,
                   !i.addressEntries().isEmpty(), kindOf(i.type())});
  }
  return states;
}

void platformChangeNotices(QObject* context, std::function<void()> changed) {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
  auto* info = QNetworkInformation::instance();
  if (info == nullptr) return;
  // Passing context ties the connection to its lifetime, so `changed` is not called once that
  // object is gone.
  QObject::connect(info, &QNetworkInformation::reachabilityChanged, context, [changed] { changed(); });
  QObject::connect(info, &QNetworkInformation::transportMediumChanged, context, [changed] { changed(); });
}

}  // namespace

QList<ConnectionKind> kindsFromInterfaces(const QList<InterfaceState>& interfaces) {
  QList<ConnectionKind> kinds;
  for (const auto& i : interfaces) {
    if (i.up && i.running && !i.loopback && i.hasAddress) kinds.append(i.kind);
  }
  // The result is never empty: with no usable interface it is a list holding just None.
  if (kinds.isEmpty()) kinds.append(ConnectionKind::None);
  return kinds;
}

SystemConnectivitySource::SystemConnectivitySource(QObject* parent)
    : SystemConnectivitySource(machineInterfaces, platformChangeNotices, kCheckPeriod, parent) {}

SystemConnectivitySource::SystemConnectivitySource(InterfaceReader interfaces, ChangeNotices notices,
                                                   std::chrono::milliseconds checkPeriod, QObject* parent)
    : ConnectivitySource(parent),
      _interfaces(std::move(interfaces)),
      _notices(std::move(notices)),
      _checkPeriod(checkPeriod) {}

std::optional<QList<ConnectionKind>> SystemConnectivitySource::current() {
  return kindsFromInterfaces(_interfaces());
}

void SystemConnectivitySource::watch() {
  // A second call would otherwise add another timer and another set of notices.
  if (_watching) return;
  _watching = true;
  // The baseline is read before the timer and notices start, so the first check reports only what
  // changed since watch().
  _last = kindsFromInterfaces(_interfaces());
  // The check runs whatever backend loads, since a loaded one may never signal.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &SystemConnectivitySource::check);
  timer->start(_checkPeriod);
  _notices(this, [this] { check(); });
}

void SystemConnectivitySource::check() {
  const QList<ConnectionKind> kinds = kindsFromInterfaces(_interfaces());
  // The comparison covers order and repeats too: Wifi then Ethernet differs from Ethernet then
  // Wifi.
  if (kinds == _last) return;
  _last = kinds;
  Q_EMIT kindsChanged(kinds);
}

}  // namespace ovk
