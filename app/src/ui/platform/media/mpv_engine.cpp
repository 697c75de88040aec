/*
 * Loads libmpv at run time and hands out its client functions as one table of pointers. A single
 * process-wide record holds the library, its version and the last error. ensureInitialized() must
 * succeed before client() returns a table; createPlayer() takes care of that order itself, then
 * creates a handle, applies the options and initializes it. A failure on the way destroys the
 * handle, if there is one, and returns null with a message.
 */
#include "ui/platform/media/mpv_engine.h"

#include <QLibrary>

#include <clocale>

namespace ovk {

namespace {

// The major version is the library's soname version.
constexpr unsigned long kApiMajor = MPV_CLIENT_API_VERSION >> 16;

// A version of 0 means that no usable library is loaded, so ensureInitialized() tries again on its
// next call.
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

// mpv_create() returns null when LC_NUMERIC is not "C", and Qt's application start-up may have set
// the user's locale.
void MpvEngine::useCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

bool MpvEngine::ensureInitialized() {
  Loaded& state = loaded();
  if (state.version != 0) return true;
  useCNumericLocale();
  if (!state.library.load()) {
    state.error = QStringLiteral("The media engine could not be loaded: ") + state.library.errorString();
    return false;
  }
  auto* version = function<decltype(mpv_client_api_version)>("mpv_client_api_version");
  const unsigned long found = version != nullptr ? version() : 0;
  // The major version sits above the low 16 bits: 0x20003 reads as 2.3. A library without the
  // version function counts as 0 and is refused here too.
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

const MpvClient* MpvEngine::client() {
  if (!initialized()) return nullptr;
  // Filled once, after the version check has passed. The library is unloaded only when that check
  // fails, so these pointers stay valid.
  static const MpvClient api = [] {
    MpvClient a;
    a.create = function<decltype(mpv_create)>("mpv_create");
    a.initialize = function<decltype(mpv_initialize)>("mpv_initialize");
    a.destroy = function<decltype(mpv_terminate_destroy)>("mpv_terminate_destroy");
    a.setOption = function<decltype(mpv_set_option_string)>("mpv_set_option_string");
    a.setPropertyString = function<decltype(mpv_set_property_string)>("mpv_set_property_string");
    a.setPropertyAsync = function<decltype(mpv_set_property_async)>("mpv_set_property_async");
    a.command = function<decltype(mpv_command_async)>("mpv_command_async");
    a.observe = function<decltype(mpv_observe_property)>("mpv_observe_property");
    a.waitEvent = function<decltype(mpv_wait_event)>("mpv_wait_event");
    a.setWakeup = function<decltype(mpv_set_wakeup_callback)>("mpv_set_wakeup_callback");
    a.errorString = function<decltype(mpv_error_string)>("mpv_error_string");
    return a;
  }();
  // One missing function withholds the whole table, so callers need not test single pointers.
  const bool complete = api.create && api.initialize && api.destroy && api.setOption &&
                        api.setPropertyString && api.setPropertyAsync && api.command && api.observe &&
                        api.waitEvent && api.setWakeup && api.errorString;
  return complete ? &api : nullptr;
}

mpv_handle* MpvEngine::createPlayer(const std::vector<MpvSetting>& settings, QString* error) {
  const auto failWith = [error](const QString& message) -> mpv_handle* {
    if (error) *error = message;
    return nullptr;
  };
  if (!ensureInitialized()) return failWith(errorString());
  const MpvClient* api = client();
  if (!api) return failWith(QStringLiteral("The media engine lacks part of its client interface."));
  mpv_handle* mpv = api->create();
  if (!mpv) return failWith(QStringLiteral("The media engine could not be started."));
  static const MpvSetting isolation[] = {
      {"config", "no"},
      {"load-scripts", "no"},
      {"ytdl", "no"},
      {"input-default-bindings", "no", false},
      {"input-vo-keyboard", "no", false},
      {"osc", "no", false},
      {"load-stats-overlay", "no", false},
      {"load-osd-console", "no", false},
      {"load-auto-profiles", "no", false},
      {"terminal", "no", false},
  };
  std::vector<MpvSetting> all(std::begin(isolation), std::end(isolation));
  // The caller's settings come last, so a name given in both lists ends with the caller's value.
  all.insert(all.end(), settings.begin(), settings.end());
  // These must be set before initialize(), which is when mpv would read its configuration and load
  // scripts. A refused setting is passed over unless it is marked as required.
  for (const MpvSetting& s : all) {
    if (api->setOption(mpv, s.name, s.value) < 0 && s.required) {
      api->destroy(mpv);
      return failWith(QStringLiteral("The media engine refused the setting %1.").arg(QLatin1String(s.name)));
    }
  }
  if (api->initialize(mpv) < 0) {
    api->destroy(mpv);
    return failWith(QStringLiteral("The media engine could not be started."));
  }
  return mpv;
}

QFunctionPointer MpvEngine::resolve(const char* name) {
  Loaded& state = loaded();
  // QLibrary::resolve() would load the library by itself, bypassing the version check, so nothing
  // is looked up before a load.
  return state.library.isLoaded() ? state.library.resolve(name) : nullptr;
}

}  // namespace ovk
