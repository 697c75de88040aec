/*
 * Derives one offline flag from a direct read of the connection kinds and from the source's change
 * signal; both paths end in setOffline, which drops repeats. Until init has run, the flag keeps
 * its starting value.
 */
#include "core/services/connectivity_service.h"

namespace ovk {

std::shared_ptr<ConnectivityService> AppEnvFactory<ConnectivityService>::make() {
  return std::make_shared<ConnectivityService>(std::make_unique<SystemConnectivitySource>());
}

ConnectivityService::ConnectivityService(std::unique_ptr<ConnectivitySource> source)
    : _source(std::move(source)) {}

bool ConnectivityService::offlineFor(const QList<ConnectionKind>& kinds) {
  for (const auto kind : kinds) {
    if (kind != ConnectionKind::None && kind != ConnectionKind::Bluetooth) return false;
  }
  return true;
}

QCoro::Task<void> ConnectivityService::init() {
  if (_started) {
    // Connecting again would run the handler twice per change, so a repeated call just re-reads
    // the state.
    refreshFromCurrent();
    co_return;
  }
  _started = true;
  refreshFromCurrent();
  connect(_source.get(), &ConnectivitySource::kindsChanged, this,
          [this](const QList<ConnectionKind>& kinds) { setOffline(offlineFor(kinds)); });
  // Watching starts after the connect, so no change is reported before the handler is in place.
  _source->watch();
}

void ConnectivityService::refreshFromCurrent() {
  const auto kinds = _source->current();
  // Kinds that cannot be read count as offline.
  setOffline(!kinds || offlineFor(*kinds));
}

void ConnectivityService::setOffline(bool offline) {
  if (offline == _offline) return;
  _offline = offline;
  // The value is captured, so two quick changes deliver both values in order, while isOffline()
  // already gives the latest.
  QMetaObject::invokeMethod(
      this, [this, offline] { Q_EMIT onChange(offline); }, Qt::QueuedConnection);
}

}  // namespace ovk
