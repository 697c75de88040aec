#pragma once

namespace ovk {

// The media engine, set up once per process before any player is made:
// libmpv parses numbers with the C library, so the numeric locale must be
// "C" (Qt sets the system locale when the application object is made).
class MpvEngine {
 public:
  // Safe to call again; later calls do nothing.
  static void ensureInitialized();
  static bool initialized();
  // The client API version of the loaded libmpv (0 before initialisation).
  static unsigned long apiVersion();
};

}  // namespace ovk
