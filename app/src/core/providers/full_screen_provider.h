#pragma once

#include "core/platform/scope/notifier.h"

namespace ovk {

// Whether a legacy viewer has gone full screen: while the flag is on,
// the shell, the app bar and the viewers leave out their chrome.
class FullScreenProvider final : public Notifier {
  Q_OBJECT

 public:
  using Notifier::Notifier;

  bool isFullScreen() const { return _isFullScreen; }
  // Notifies even when the value stays the same.
  void setFullScreen(bool on) {
    _isFullScreen = on;
    notifyListeners();
  }

 private:
  bool _isFullScreen = false;
};

}  // namespace ovk
