/*
 * Loads libmpv at run time and hands out its entry points. One process-wide state holds the
 * library, its version and the last error, and the static methods read it; ensureInitialized() has
 * to succeed before function() is of use.
 */
#include "platform/media/mpv_engine.h"

#include <QLibrary>

#include <mpv/client.h>

#include <clocale>

namespace ovk {

namespace {

// The major version is the library's soname version.
constexpr unsigned long kApiMajor = MPV_CLIENT_API_VERSION >> 16;

struct Loaded {
  QLibrary library{QStringLiteral("mpv"), static_cast<int>(kApiMajor)};
  unsigned long version = 0;
  QString error;
};

Loaded& loaded() {
  static Loaded state;
  return state;
}

}  // namespace

void MpvEngine::useCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

bool MpvEngine::ensureInitialized() {
  Loaded& state = loaded();
  // Only a full success sets the version, so a failed attempt is tried again on the next call.
  if (state.version != 0) return true;
  useCNumericLocale();
  if (!state.library.load()) {
    state.error = QStringLiteral("The media engine could not be loaded: ") + state.library.errorString();
    return false;
  }
  auto* version = function<decltype(mpv_client_api_version)>("mpv_client_api_version");
  const unsigned long found = version != nullptr ? version() : 0;
  // The high 16 bits are the major version and the low 16 the minor: 0x20003 reads as 2.3. A
  // missing entry point counts as 0 and is refused here.
  if (found >> 16 != kApiMajor) {
    state.error = QStringLiteral("The media engine speaks client API %1.%2, not %3.x")
                      .arg(found >> 16)
                      .arg(found & 0xFFFF)
                      .arg(kApiMajor);
    state.library.unload();
    return false;
  }
  state.version = found;
  state.error.clear();
  return true;
}

bool MpvEngine::initialized() { return loaded().version != 0; }

QString MpvEngine::errorString() { return loaded().error; }

unsigned long MpvEngine::apiVersion() { return loaded().version; }

QFunctionPointer MpvEngine::resolve(const char* name) {
  Loaded& state = loaded();
  return state.library.isLoaded() ? state.library.resolve(name) : nullptr;
}

}  // namespace ovk
