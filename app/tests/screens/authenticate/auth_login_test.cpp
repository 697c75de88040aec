#include "support/answers.h"
#include "support/auth_fixture.h"
#include "ui/screens/authenticate/login.h"
#include "ui/shared/components/alert/alert.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/form_input.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QPainter>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

class LoginTest : public test::AuthPageTest {
 protected:
  void SetUp() override {
    AuthPageTest::SetUp();
    page = std::make_unique<LoginWidget>(session, navigation());
    page->resize(1280, 730);
    page->show();
  }
  void TearDown() override {
    page.reset();
    AuthPageTest::TearDown();
  }
  void signIn(const QString& user, const QString& password, const QString& school = {}) {
    type(page->identifierField()->lineEdit(), user);
    type(page->passwordField()->lineEdit(), password);
    if (!school.isEmpty()) type(page->schoolCodeField()->lineEdit(), school);
    press(page->loginButton());
  }
  bool finished() {
    return test::spinUntil([&] { return !page->isLoading(); });
  }
  // The page with the accounts' menu painted where it shows, for review by eye.
  void shootWithMenu(const QString& name) {
    QPixmap shot = page->grab();
    QWidget* menu = page->accountsMenu();
    QPainter painter(&shot);
    painter.drawPixmap(page->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    painter.end();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
  }

  std::unique_ptr<LoginWidget> page;
};

TEST_F(LoginTest, AdmissionNumberShowsSchoolCode) {
  struct Case {
    const char* typed;
    bool schoolCode;
  };
  const Case cases[] = {{"ADM-1001", true}, {"neema@sunrise.test", false}, {"   ", false}, {"", false}};
  for (const auto& c : cases) {
    page->identifierField()->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(page->schoolCodeField()->isVisible(), c.schoolCode) << c.typed;
  }
  // A blank school code never reaches the service.
  signIn(QStringLiteral("ADM-1001"), QStringLiteral("student123"));
  EXPECT_EQ(page->schoolCodeField()->errorText(), QStringLiteral("School code is required."));
  EXPECT_EQ(requestsTo("/api/login"), 0u);
}

TEST_F(LoginTest, OutcomesOfASignIn) {
  struct Case {
    const char* user;
    const char* password;
    const char* school;
    std::optional<Reply> scripted;
    std::optional<QString> alert;
    bool signedIn;
  };
  const std::optional<QString> none;
  const QString wrong = QStringLiteral("Something went wrong, please try again later.");
  const Case cases[] = {
      {"admin@ovk.test", "wrong-pass", "", std::nullopt, QStringLiteral("Invalid credentials"), false},
      {"admin@ovk.test", "admin123", "", Reply::json(500, R"({"message":"down"})"), wrong, false},
      {"admin@ovk.test", "admin123", "", dropped(), wrong, false},
      // A 422 about a key no field reads still says something.
      {"ADM-1001", "student123", "NOPE", std::nullopt, QStringLiteral("The selected school code is invalid."),
       false},
      {"ADM-1001", "student123", "sch-001", std::nullopt, none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + std::string(" ") + c.password);
    page = std::make_unique<LoginWidget>(session, navigation());
    page->show();
    server.clearScripts();
    // Not limited to one answer: Qt sends a request again once when a kept-alive
    // connection drops it.
    if (c.scripted) server.script("POST", "/api/login", *c.scripted);
    signIn(QLatin1String(c.user), QLatin1String(c.password), QLatin1String(c.school));
    ASSERT_TRUE(finished());
    EXPECT_EQ(page->alertText(), c.alert);
    EXPECT_EQ(page->alert()->isVisible(), c.alert.has_value());
    EXPECT_EQ(auth->isLoggedIn(), c.signedIn);
    EXPECT_EQ(page->identifierField()->text(), QLatin1String(c.user));  // the texts stay
  }
}

TEST_F(LoginTest, ServerPasswordMessageUnderFieldUntilTapped) {
  server.script("POST", "/api/login",
                Reply::json(422, R"({"message":"bad","errors":{"password":["The password is too weak."]}})"),
                1);
  signIn(QStringLiteral("admin@ovk.test"), QStringLiteral("x"));
  ASSERT_TRUE(finished());
  EXPECT_EQ(page->passwordField()->errorText(), QStringLiteral("The password is too weak."));
  EXPECT_FALSE(page->alertText().has_value());
  press(page->passwordField()->lineEdit());
  EXPECT_EQ(page->passwordField()->errorText(), std::nullopt);
}

// The fields stand the card's gap apart, the room each keeps for its message
// being part of that gap, and a message moves none of them.
TEST_F(LoginTest, FieldsStandTheCardsGapApartAndStayWhenAMessageShows) {
  page->identifierField()->setText(QStringLiteral("ADM-1001"));  // the school code shows too
  const QList<FormInput*> fields{page->identifierField(), page->passwordField(), page->schoolCodeField()};
  const auto tops = [&] {
    QCoreApplication::processEvents();
    QList<int> out;
    for (FormInput* f : fields) out << f->lineEdit()->mapTo(page.get(), QPoint(0, 0)).y();
    return out;
  };
  const QList<int> before = tops();
  constexpr int kCardGap = 14;
  const FormInput* first = fields[0];
  EXPECT_EQ(before[1] - before[0], first->height() + std::max(0, kCardGap - first->messageRoom()));
  EXPECT_LE(first->messageRoom(), 20) << "a line of message text and its gap";
  press(page->loginButton());  // the password and the school code are refused
  ASSERT_TRUE(page->passwordField()->errorText().has_value());
  EXPECT_EQ(tops(), before);
}

TEST_F(LoginTest, BusyPageIgnoresSecondPressAndCancel) {
  router->go(QStringLiteral("/authenticate"));
  auto login = router->push(QStringLiteral("/login"));  // ends when the page is left
  ASSERT_TRUE(test::spinUntil([&] { return router->location() == QStringLiteral("/login"); }));
  ASSERT_EQ(router->location(), QStringLiteral("/login"));
  server.script("POST", "/api/login", test::heldAnswer(R"({"message":"no"})", 401), 1);
  signIn(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"));
  ASSERT_TRUE(page->isLoading());
  press(page->loginButton());
  press(page->cancelButton());
  EXPECT_EQ(router->location(), QStringLiteral("/login"));
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(finished());
  EXPECT_EQ(requestsTo("/api/login"), 1u);
  // Once the request is over, Cancel goes back.
  press(page->cancelButton());
  EXPECT_EQ(router->location(), QStringLiteral("/authenticate"));
}

// Remembered accounts answered by a slow secure store.
class SlowStoreSession : public AppSignInSession {
 public:
  using AppSignInSession::AppSignInSession;
  QList<RememberedAccount> rememberedAccounts() override {
    return {{1, QStringLiteral("first@ovk.test"), std::nullopt},
            {2, QStringLiteral("second@ovk.test"), std::nullopt},
            {3, QStringLiteral("old@ovk.test"), QStringLiteral("kept-in-record")},
            {4, QStringLiteral("bare@ovk.test"), std::nullopt}};
  }
  QCoro::Task<std::optional<QString>> storedPassword(qint64 id) override {
    ++asked;
    QTimer timer;
    timer.start(id == 1 ? 200 : 20);  // the first answer comes last
    co_await timer;
    ++answered;
    if (id == 4) co_return std::nullopt;
    co_return QStringLiteral("secret-%1").arg(id);
  }
  // Until every password asked for has been given, and taken in.
  bool allAnswered() const {
    const bool all = test::spinUntil([this] { return answered == asked; });
    test::settlePosted();
    return all;
  }

  int asked = 0;
  int answered = 0;
};

TEST_F(LoginTest, RememberedAccountsFillTheFields) {
  auto slow = std::make_shared<SlowStoreSession>(auth.get());
  page = std::make_unique<LoginWidget>(slow, navigation());
  page->show();
  press(page->identifierField()->lineEdit());
  ASSERT_EQ(page->accountsMenu()->model()->rowCount(), 4);
  page->chooseAccount(0);
  page->openAccountsMenu();
  EXPECT_EQ(page->accountsMenu()->isVisible(), false);  // nothing offered once text is typed
  page->identifierField()->setText(QString());
  page->openAccountsMenu();
  page->chooseAccount(1);
  ASSERT_TRUE(slow->allAnswered());  // the first account's comes last
  EXPECT_EQ(page->identifierField()->text(), QStringLiteral("second@ovk.test"));
  EXPECT_EQ(page->passwordField()->text(), QStringLiteral("secret-2"));

  page->identifierField()->setText(QString());
  page->openAccountsMenu();
  page->chooseAccount(2);
  EXPECT_EQ(page->passwordField()->text(), QStringLiteral("kept-in-record"));
  page->identifierField()->setText(QString());
  page->openAccountsMenu();
  page->chooseAccount(3);
  ASSERT_TRUE(slow->allAnswered());
  EXPECT_EQ(page->identifierField()->text(), QStringLiteral("bare@ovk.test"));
  EXPECT_EQ(page->passwordField()->text(), QString());
}

// The menu of remembered accounts never holds the page: typing, Escape and a
// click elsewhere close it, and the page's buttons work afterwards. Events go
// through the window, as the user's do, so the open menu sees them first.
TEST_F(LoginTest, RememberedAccountsMenuClosesAndLeavesThePageWorking) {
  router->go(QStringLiteral("/authenticate"));
  auto login = router->push(QStringLiteral("/login"));  // ends when the page is left
  ASSERT_TRUE(test::spinUntil([&] { return router->location() == QStringLiteral("/login"); }));
  auto slow = std::make_shared<SlowStoreSession>(auth.get());
  page = std::make_unique<LoginWidget>(slow, navigation());
  page->resize(900, 700);
  page->show();
  ASSERT_TRUE(test::waitExposed(page.get()));
  QWindow* window = page->windowHandle();
  const auto click = [&](QWidget* target) {
    QTest::mouseClick(window, Qt::LeftButton, {}, target->mapTo(page.get(), target->rect().center()));
  };
  const auto menuShown = [&] { return page->accountsMenu()->isVisible(); };

  struct Row {
    const char* what;
    std::function<void()> act;
    const char* userName;  // what the field holds afterwards
  };
  const Row rows[] = {
      {"typing",
       [&] {
         QTest::keyClick(window, 'a');
         QTest::keyClick(window, 'd');
       },
       "ad"},
      {"Escape", [&] { QTest::keyClick(window, Qt::Key_Escape); }, ""},
      {"a click outside", [&] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5)); }, ""},
      {"picking an entry",
       [&] {
         QTest::keyClick(window, Qt::Key_Down);
         QTest::keyClick(window, Qt::Key_Return);
       },
       "first@ovk.test"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    page->identifierField()->setText(QString());
    page->passwordField()->setText(QString());
    click(page->identifierField()->lineEdit());
    ASSERT_TRUE(menuShown());
    EXPECT_EQ(page->accountsMenu()->model()->rowCount(), 4);
    if (&row == &rows[0]) shootWithMenu(QStringLiteral("login_accounts_menu_900"));
    row.act();
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(page->identifierField()->text(), QLatin1String(row.userName));
    // Login checks the form: the empty password says so.
    page->passwordField()->setText(QString());
    click(page->loginButton());
    EXPECT_TRUE(page->passwordField()->errorText().has_value());
  }

  // Emptying the field by typing offers the accounts again; Cancel then
  // closes the menu and, pressed once more, leaves the page.
  page->identifierField()->setText(QString());
  click(page->identifierField()->lineEdit());
  QTest::keyClick(window, 'a');
  ASSERT_FALSE(menuShown());
  QTest::keyClick(window, Qt::Key_Backspace);
  EXPECT_TRUE(menuShown());
  click(page->cancelButton());
  EXPECT_FALSE(menuShown());
  if (router->location() == QStringLiteral("/login")) click(page->cancelButton());
  EXPECT_EQ(router->location(), QStringLiteral("/authenticate"));
  EXPECT_EQ(requestsTo("/api/login"), 0u);
  // The picked entry's password is still on its way: taken in before the
  // test ends, or its read would outlive the session it reads from.
  EXPECT_TRUE(slow->allAnswered());
}

}  // namespace
}  // namespace ovk
