#pragma once

#include <sys/types.h>

namespace ovk::test {

// A private X server for the tests that draw on a real display (the xcb
// platform): started when no display is set, so these tests run the same
// under any test runner, and ended with the test program.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts the server and points DISPLAY at it; false (with the reason on
  // stderr) when it cannot be started.
  bool start();

 private:
  pid_t _pid = -1;
};

}  // namespace ovk::test
