#pragma once

#include "core/platform/scope/notifier.h"

namespace ovk {

// Whether a legacy viewer is in full-screen mode: the shell, the app bar and
// the viewers hide their chrome while it is set.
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
