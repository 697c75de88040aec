#pragma once

#include "platform/scope/app_env.h"

#include <QDateTime>

#include <functional>

namespace ovk {

// "Now" for everything a test must control (token expiry and the like).
struct Clock {
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

  static QDateTime current() { return AppEnv::get<Clock>().now(); }
};

}  // namespace ovk
