#include "platform/media/mpv_engine.h"

#include <mpv/client.h>

#include <clocale>

namespace ovk {

namespace {
unsigned long loadedVersion = 0;
}  // namespace

void MpvEngine::ensureInitialized() {
  if (loadedVersion != 0) return;
  std::setlocale(LC_NUMERIC, "C");
  loadedVersion = mpv_client_api_version();
}

bool MpvEngine::initialized() { return loadedVersion != 0; }

unsigned long MpvEngine::apiVersion() { return loadedVersion; }

}  // namespace ovk
