#pragma once

#include <QString>

namespace ovk {

// The media engine. libmpv and its media stack are loaded at run time by the
// first player, not linked, so that the screens before it start without them;
// its API header still gives the types, and `function` the entry points.
class MpvEngine {
 public:
  // libmpv parses numbers with the C library, so the numeric locale must be
  // "C" (Qt sets the system locale when the application object is made); set
  // at start-up, so that the whole run reads numbers one way.
  static void useCNumericLocale();

  // Loads libmpv; true when it is loaded and speaks the client API this build
  // was made for, else false with `errorString()`. Safe to call again.
  static bool ensureInitialized();
  static bool initialized();
  static QString errorString();
  // The client API version of the loaded libmpv (0 before initialisation).
  static unsigned long apiVersion();

  // A libmpv function by name (its prototype from <mpv/client.h>), null
  // before initialisation or when the library lacks it.
  template <typename Prototype>
  static Prototype* function(const char* name) {
    return reinterpret_cast<Prototype*>(resolve(name));
  }

 private:
  static QFunctionPointer resolve(const char* name);
};

}  // namespace ovk
