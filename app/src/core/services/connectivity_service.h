#pragma once

#include "core/platform/connectivity/connectivity_source.h"
#include "core/platform/scope/app_env.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace ovk {

// The process-wide offline flag. Starts online; onChange carries the flag
// (true = offline) only when it changes, delivered on a later event-loop turn.
class ConnectivityService : public QObject {
  Q_OBJECT
 public:
  explicit ConnectivityService(std::unique_ptr<ConnectivitySource> source);

  static ConnectivityService& instance() { return AppEnv::get<ConnectivityService>(); }

  // Reads the current state; the first call also subscribes to changes.
  QCoro::Task<void> init();
  bool isOffline() const { return _offline; }

  // Offline for no kinds, or only "none" and "bluetooth".
  static bool offlineFor(const QList<ConnectionKind>& kinds);

 Q_SIGNALS:
  void onChange(bool offline);

 private:
  void refreshFromCurrent();
  void setOffline(bool offline);

  std::unique_ptr<ConnectivitySource> _source;
  bool _offline = false;
  bool _started = false;
};

template <>
struct AppEnvFactory<ConnectivityService> {
  static std::shared_ptr<ConnectivityService> make();
};

}  // namespace ovk
