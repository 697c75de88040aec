#include "ui/platform/window/session_windows.h"

#include "core/platform/scope/notifier.h"
#include "support/answers.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

namespace ovk {
namespace {

// The windows a signed-in page leaves open over the app window: a dialog
// the window parents, a popup without a parent, a menu and a message box.
// They stay through the session's other changes and close when it ends;
// the app window, and what the sign-in pages open afterwards, stay.
TEST(SessionWindowsTest, TheSessionsEndClosesTheWindowsItsPagesLeftOpen) {
  QWidget window;
  window.resize(800, 600);
  auto* root = new QWidget(&window);
  window.show();
  Notifier session;
  bool signedIn = true;
  new SessionWindows(root, session, [&signedIn] { return signedIn; });

  QPointer<QDialog> dialog = new QDialog(&window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QDialog popup(nullptr, Qt::Popup);
  QMenu menu(&window);
  menu.addAction(QStringLiteral("Sign out"));
  QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::Ok,
                  &window);
  dialog->show();
  box.show();
  // Popups last: a window shown after them would close them.
  popup.show();
  menu.popup(QPoint(10, 10));

  session.notifyListeners();  // still signed in: the user was refreshed
  test::settlePosted();
  EXPECT_TRUE(dialog && dialog->isVisible());
  EXPECT_TRUE(popup.isVisible());
  EXPECT_TRUE(menu.isVisible());
  EXPECT_TRUE(box.isVisible());

  signedIn = false;
  session.notifyListeners();
  test::settlePosted();
  EXPECT_FALSE(dialog);  // closed, and deleted as it asks
  EXPECT_FALSE(popup.isVisible());
  EXPECT_FALSE(menu.isVisible());
  EXPECT_FALSE(box.isVisible());
  EXPECT_TRUE(window.isVisible());

  box.show();  // opened over the sign-in pages
  session.notifyListeners();
  test::settlePosted();
  EXPECT_TRUE(box.isVisible());
}

}  // namespace
}  // namespace ovk
