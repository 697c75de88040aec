#pragma once

#include "core/platform/scope/app_env.h"

#include <QDateTime>

#include <functional>

namespace ovk {

// "Now" for everything a test must control (token expiry and the like). In
// UTC: the local time asks the system's time-zone file on every call, and
// its users compare instants.
struct Clock {
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

  static QDateTime current() { return AppEnv::get<Clock>().now(); }
};

}  // namespace ovk
