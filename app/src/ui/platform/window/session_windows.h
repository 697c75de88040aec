#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ovk {

class Notifier;

// Closes what the signed-in pages left open when the session ends: once
// `signedIn` reads false after reading true (checked on the turn after a
// notification of `changes`), every visible top-level window but `anchor`'s
// own (dialogs, sheets, menus, popups, message boxes) is closed, so none
// stays over the sign-in pages. A child of `anchor`.
class SessionWindows final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SessionWindows)

 public:
  SessionWindows(QWidget* anchor, Notifier& changes, std::function<bool()> signedIn);

 private:
  void check();

  QPointer<QWidget> _anchor;
  std::function<bool()> _signedIn;
  bool _wasSignedIn;
};

}  // namespace ovk
