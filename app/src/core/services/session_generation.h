#pragma once

#include "core/platform/scope/app_env.h"

#include <QtGlobal>

namespace ovk {

// Counts sign-outs. An operation that will write the session (a refresh, a
// user fetch, the offline login cache) takes the number when it starts and
// writes only while it is unchanged: sign-out wins over anything still under
// way. Check and write happen in one event-loop step, so the write is queued
// in the secure store before any later sign-out's deletes.
class SessionGeneration {
 public:
  static quint64 current() { return AppEnv::get<SessionGeneration>()._value; }
  static void bump() { ++AppEnv::get<SessionGeneration>()._value; }
  static bool unchanged(quint64 taken) { return current() == taken; }

 private:
  quint64 _value = 0;
};

}  // namespace ovk
