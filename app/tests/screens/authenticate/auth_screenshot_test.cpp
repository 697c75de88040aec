// Renders the signed-out pages at 1280x800 into the build folder for review
// by eye (nothing is compared).
#include "support/answers.h"
#include "support/auth_fixture.h"
#include "support/screenshot.h"
#include "ui/screens/authenticate/authenticate.h"
#include "ui/screens/authenticate/login.h"
#include "ui/screens/authenticate/sign_up/sign_up.h"
#include "ui/screens/authenticate/welcome.h"
#include "ui/screens/errors_pages/general.h"

#include <QCoreApplication>
#include <QDir>

namespace ovk {
namespace {

class ScreenshotTest : public test::AuthPageTest {
 protected:
  void shoot(QWidget* page, const QString& name, bool framed = true) {
    std::unique_ptr<QWidget> root(framed ? new Authenticate(page) : page);
    root->resize(1280, 800);
    root->show();
    ASSERT_TRUE(test::waitUntilQuiet());  // what the page loads as it shows
    test::shootChecked(root.get(), name);
  }
};

TEST_F(ScreenshotTest, SignedOutPages) {
  shoot(new WelcomeWidget(navigation()), QStringLiteral("welcome"));
  auto* login = new LoginWidget(session, navigation());
  shoot(login, QStringLiteral("login"));
  auto* signUp = new SignUpWidget(session, navigation());
  test::spinUntil([&] { return signUp->view() == SignUpWidget::View::Form; });
  shoot(signUp, QStringLiteral("sign_up"));
  shoot(new GeneralError([]() -> QCoro::Task<bool> { co_return false; }), QStringLiteral("general_error"),
        false);
}

}  // namespace
}  // namespace ovk
