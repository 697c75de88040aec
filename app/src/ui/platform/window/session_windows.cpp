#include "ui/platform/window/session_windows.h"

#include "core/platform/scope/notifier.h"
#include "core/platform/scope/rebuild.h"

#include <QApplication>

namespace ovk {

namespace {

// Closes every visible top-level window but `keep`'s own.
void closeAllBut(const QWidget& keep) {
  const QWidget* own = keep.window();
  // Closing one may close or delete others (a menu's submenu, a sheet over a
  // dialog): each is looked at through a guard.
  QList<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != own && w->isVisible()) windows.append(w);
  for (const QPointer<QWidget>& w : windows)
    if (w && w->isVisible()) w->close();
}

}  // namespace

SessionWindows::SessionWindows(QWidget* anchor, Notifier& changes, std::function<bool()> signedIn)
    : QObject(anchor), _anchor(anchor), _signedIn(std::move(signedIn)), _wasSignedIn(_signedIn()) {
  auto* check = new Rebuild(this, [this] { this->check(); });
  check->follow(&changes);
}

void SessionWindows::check() {
  const bool signedIn = _signedIn();
  if (_wasSignedIn && !signedIn && _anchor) closeAllBut(*_anchor);
  _wasSignedIn = signedIn;
}

}  // namespace ovk
