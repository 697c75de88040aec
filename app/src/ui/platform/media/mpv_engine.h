#pragma once

#include <QString>

#include <mpv/client.h>

#include <vector>

namespace ovk {

// The reply tags of a player's observed properties and of its load command.
struct MpvTag {
  static constexpr quint64 kNoTag = 0, kTimePos = 1, kDuration = 2, kPause = 3, kEndReached = 4, kLoad = 5;
};

// The client API entry points the players call.
struct MpvClient {
  decltype(mpv_create)* create = nullptr;
  decltype(mpv_initialize)* initialize = nullptr;
  decltype(mpv_terminate_destroy)* destroy = nullptr;
  decltype(mpv_set_option_string)* setOption = nullptr;
  decltype(mpv_set_property_string)* setPropertyString = nullptr;
  decltype(mpv_set_property_async)* setPropertyAsync = nullptr;
  decltype(mpv_command_async)* command = nullptr;
  decltype(mpv_observe_property)* observe = nullptr;
  decltype(mpv_wait_event)* waitEvent = nullptr;
  decltype(mpv_set_wakeup_callback)* setWakeup = nullptr;
  decltype(mpv_error_string)* errorString = nullptr;
};

// An option given before the player starts; a player that refuses a required
// one is not made.
struct MpvSetting {
  const char* name;
  const char* value;
  bool required = true;
};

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

  // Every entry point of `MpvClient`, or null before initialisation or when
  // the library lacks one.
  static const MpvClient* client();

  // A started player that reads none of the user's set-up, runs no script
  // (the web-video hook among them) and leaves keys, on-screen controller and
  // terminal to the application, with `settings` on top; null with the
  // reason in `error` (the engine is loaded first when it is not yet).
  static mpv_handle* createPlayer(const std::vector<MpvSetting>& settings, QString* error);

 private:
  static QFunctionPointer resolve(const char* name);
};

}  // namespace ovk
