/*
 * Tests the admin account page: its subscription columns, plan name, receipt download, the profile
 * and password forms, and its layout. Tests of the columns and controls set a user directly on
 * auth and build the page from it, while those that need server data sign in first. Saving and
 * opening files go through a fake and the clock is fixed, so no system dialog opens and the day
 * counts do not depend on when the tests run. Server work ends later, so tests spin on a visible
 * result before they check it.
 */
#include "core/admin/flows/plan_name.h"
#include "core/models/school.h"
#include "core/models/subscription.h"
#include "core/platform/clock/clock.h"
#include "core/platform/connectivity/connectivity_source.h"
#include "core/platform/files/desktop_files.h"
#include "support/admin_fixture.h"
#include "support/answers.h"
#include "support/layout_check.h"
#include "ui/admin/setting/account_details.h"
#include "ui/shared/components/buttons/action_button.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/inputs/password_input.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/form/ui/form.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace ovk::admin {
namespace {

// Saves to `answer` (nothing: cancelled); opening succeeds as told.
class FakeFiles : public DesktopFiles {
 public:
  // Without a value this plays a user who cancels the save dialog; with one it is the path the
  // receipt is written to.
  std::optional<QString> answer;
  bool opens = true;
  QStringList opened, folders;
  std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override {
    return answer;
  }
  std::optional<QString> openFileName(const QString&, const QString&) override { return std::nullopt; }
  bool openWithAssociatedApp(const QString& path) override {
    // The path is recorded even when opening is told to fail, so a test can check the attempt as
    // well as the error message.
    opened << path;
    return opens;
  }
  bool openFolder(const QString& folder) override {
    folders << folder;
    return true;
  }
};

class AdminAccountDetailsTest : public test::AdminTest {
 protected:
  void SetUp() override {
    // The base set-up comes first so that nothing it installs can replace the clock and the file
    // fake.
    AdminTest::SetUp();
    auto clock = std::make_shared<Clock>();
    // The lambda needs no capture because kNow is static, so the clock does not depend on the
    // fixture's lifetime.
    clock->now = [] { return kNow; };
    AppEnv::install<Clock>(clock);
    files = std::make_shared<FakeFiles>();
    AppEnv::install<DesktopFiles>(files);
  }
  static inline const QDateTime kNow = QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
  std::shared_ptr<FakeFiles> files;
};

TEST_F(AdminAccountDetailsTest, Columns) {
  const auto noValue = std::optional<QString>();
  // Zero seconds left means that no expiry date is set at all. The "active" row has 49 hours left
  // and expects 2 days, while "paid" has 29 hours and expects 0, so a change to the day count must
  // keep both results. The School Name column has no value until there is a subscription, although
  // the school itself is named.
  const struct {
    const char* what;
    bool school, subscription;
    std::optional<QString> state;
    qint64 secondsLeft;
    std::optional<QString> name, status, expiry;
    QRgb statusColor;
    bool receipt;
  } rows[] = {
      {"no school", false, false, std::nullopt, 0, noValue, noValue, noValue, 0, false},
      {"no subscription", true, false, std::nullopt, 0, noValue, noValue, QStringLiteral("0 Days to Go"), 0,
       false},
      {"active", true, true, QStringLiteral("active"), 2 * 86400 + 3600, QStringLiteral("Sunrise"),
       QStringLiteral("active"), QStringLiteral("2 Days to Go"), theme::kGreen, true},
      {"paid", true, true, QStringLiteral("paid"), 86400 + 5 * 3600, QStringLiteral("Sunrise"),
       QStringLiteral("paid"), QStringLiteral("0 Days to Go"), theme::kGreen, true},
      {"true", true, true, QStringLiteral("true"), 0, QStringLiteral("Sunrise"), QStringLiteral("true"),
       QStringLiteral("0 Days to Go"), theme::kGreen, true},
      {"expired", true, true, QStringLiteral("expired"), 0, QStringLiteral("Sunrise"),
       QStringLiteral("expired"), QStringLiteral("0 Days to Go"), theme::kRed, true},
      {"no state", true, true, std::nullopt, 0, QStringLiteral("Sunrise"), QStringLiteral("—"),
       QStringLiteral("0 Days to Go"), theme::kAdminBarGrey, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    User user;
    user.id = 3;
    if (row.school) {
      School school;
      school.name = QStringLiteral("Sunrise");
      if (row.subscription) {
        Subscription s;
        s.id.text = QStringLiteral("sub-x");
        s.state = row.state;
        if (row.secondsLeft) s.expiryDate = json::fromQDateTime(kNow.addSecs(row.secondsLeft));
        school.subscription = s;
      }
      user.school = school;
    }
    // The user must be in place before the page is built, because the page is created anew for
    // each row and takes its values from auth.
    auth->setUser(user);
    AdminAccountDetails page(AdminContext{auth, nullptr, nullptr, nullptr});
    EXPECT_EQ(page.columnValue(QStringLiteral("School Name")), row.name);
    EXPECT_EQ(page.columnValue(QStringLiteral("School Code")), QStringLiteral("—"));
    EXPECT_EQ(page.columnValue(QStringLiteral("Subscription Plan")), QStringLiteral("—"));
    EXPECT_EQ(page.columnValue(QStringLiteral("Subscription Status")), row.status);
    // The colour is compared just where a status is expected, so the 0 in the first two rows is a
    // filler.
    if (row.status) {
      EXPECT_EQ(page.columnColor(QStringLiteral("Subscription Status")).rgba(), row.statusColor);
    }
    EXPECT_EQ(page.columnValue(QStringLiteral("Expiry Date")), row.expiry);
    EXPECT_EQ(page.receiptButton()->isEnabled(), row.receipt);
  }
}

// What the page's controls show says what they do: a receipt button that
// does nothing looks inert, and empty password fields still name themselves.
TEST_F(AdminAccountDetailsTest, ControlsShowWhatTheyDo) {
  const struct {
    const char* what;
    bool subscription;
    // Each check returns nothing, as an ASSERT inside requires. A failing ASSERT leaves the check
    // alone, and the loop goes on to the next row.
    std::function<void(AdminAccountDetails&)> check;
  } rows[] = {
      {"without a subscription, Download Receipt looks inert", false,
       [](AdminAccountDetails& page) {
         EXPECT_FALSE(page.receiptButton()->isEnabled());
         EXPECT_TRUE(page.receiptButton()->isDimmed());
       }},
      {"with one, it looks as a button", true,
       [](AdminAccountDetails& page) {
         EXPECT_TRUE(page.receiptButton()->isEnabled());
         EXPECT_FALSE(page.receiptButton()->isDimmed());
       }},
      {"the empty password fields keep their labels above them", true,
       [](AdminAccountDetails& page) {
         auto* form = page.findChild<AdminPasswordForm*>();
         ASSERT_TRUE(form);
         for (const char* label : {"Current Password", "New Password", "Confirm Password"}) {
           SCOPED_TRACE(label);
           PasswordInput* field = form->field(QString::fromLatin1(label));
           ASSERT_TRUE(field);
           EXPECT_TRUE(field->text().isEmpty());
           EXPECT_TRUE(field->labelIsUp());
           EXPECT_EQ(field->lineEdit()->placeholderText(), QString());
         }
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    User user;
    user.id = 3;
    School school;
    if (row.subscription) {
      Subscription s;
      s.id.text = QStringLiteral("sub-x");
      school.subscription = s;
    }
    user.school = school;
    auth->setUser(user);
    AdminAccountDetails page(AdminContext{auth, nullptr, nullptr, nullptr});
    row.check(page);
  }
}

TEST_F(AdminAccountDetailsTest, ComposePlanName) {
  // A count of 1 gives the plain word and 6 gives "Every 6 months". A missing count reads like 1,
  // and so does the text "2", which yields "Weekly" rather than a multiple. An empty unit, no
  // duration, an empty list or an object in place of the list gives no name instead of an error.
  const struct {
    const char* json;
    std::optional<QString> name;
  } rows[] = {
      {R"({"transactions":[{"metadata":{"duration":{"unit":"month","count":1}}}]})",
       QStringLiteral("Monthly")},
      {R"({"transactions":[{"metadata":{"duration":{"unit":"month","count":6}}}]})",
       QStringLiteral("Every 6 months")},
      {R"({"transactions":[{"metadata":{"duration":{"unit":"term","count":1}}}]})", QStringLiteral("Term")},
      {R"({"transactions":[{"metadata":{"duration":{"unit":"year"}}}]})", QStringLiteral("Yearly")},
      {R"({"transactions":[{"metadata":{"duration":{"unit":"week","count":"2"}}}]})",
       QStringLiteral("Weekly")},
      {R"({"transactions":[{"metadata":{"duration":{"unit":"","count":1}}}]})", std::nullopt},
      {R"({"transactions":[{"metadata":{}}]})", std::nullopt},
      {R"({"transactions":[]})", std::nullopt},
      {R"({"transactions":{"0":1}})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    EXPECT_EQ(composePlanName(json::Json::parse(row.json)), row.name);
  }
}

TEST_F(AdminAccountDetailsTest, PlanNameLoadsAfterADash) {
  signInAdmin();
  // One failure is scripted; the visit after it gets the server's normal answer.
  server.script("GET", "/api/subscription/show/:key", dev::Reply::json(500, R"({"message":"down"})"), 1);
  // Created before the app starts, so that the page's first request falls within what it waits
  // for.
  const test::AnswersTakenIn answers(server);
  start();
  ASSERT_TRUE(test::spinUntil([&] { return qobject_cast<AdminAccountDetails*>(app->view().currentPage()); }));
  auto* page = qobject_cast<AdminAccountDetails*>(app->view().currentPage());
  // A failing server leaves the dash; the next visit loads the name.
  ASSERT_TRUE(test::spinUntil(
      [&] { return server.requests().back().path.rfind("/api/subscription/show/", 0) == 0; }));
  // The dash also shows while a request is pending. Waiting until the failed answer has been taken
  // in makes the check below speak of the failure.
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(page->columnValue(QStringLiteral("Subscription Plan")), QStringLiteral("—"));
  page = open<AdminAccountDetails>(QStringLiteral("/account-details"));
  ASSERT_TRUE(page);
  // The new page starts with the dash again and changes to the name when its own request is
  // answered.
  EXPECT_EQ(page->columnValue(QStringLiteral("Subscription Plan")), QStringLiteral("—"));
  ASSERT_TRUE(test::spinUntil(
      [&] { return page->columnValue(QStringLiteral("Subscription Plan")) == QStringLiteral("Monthly"); }));
  EXPECT_EQ(server.requests().back().path, "/api/subscription/show/sub-s1-school-monthly");
  // The days left depend on the demo data, so just the ending is compared. A missing value becomes
  // empty text, which fails the check.
  EXPECT_EQ(page->columnValue(QStringLiteral("Expiry Date"))
                .value_or(QString())
                .endsWith(QStringLiteral("Days to Go")),
            true);
}

// The key is one path segment whatever it holds; without a key nothing is asked.
TEST_F(AdminAccountDetailsTest, PlanKeyIsOneSegment) {
  signInDemo(3);
  Subscription s;
  s.slug = QStringLiteral("a/b c?d");
  const auto name = test::await(hydratePlan(s));
  // The outer value says that the call finished in time; the inner one, checked next, is the plan
  // name itself.
  ASSERT_TRUE(name);
  EXPECT_FALSE(name->has_value());  // the server knows no such subscription
  // Unescaped, the slash would split the key into two segments and the question mark would begin a
  // query.
  EXPECT_EQ(server.requests().back().path, "/api/subscription/show/a%2Fb%20c%3Fd");
  const size_t before = server.requests().size();
  // This asserts completion, not a name; the unchanged request count is what shows that nothing
  // was asked.
  EXPECT_TRUE(test::await(hydratePlan(Subscription{})));
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(AdminAccountDetailsTest, ReceiptOutcomes) {
  // An empty identifier asks nothing of the server.
  User user;
  user.id = 3;
  School school;
  // A default subscription is present but has an empty id, which is a different case from a school
  // without one.
  school.subscription = Subscription{};
  user.school = school;
  auth->setUser(user);
  {
    // The page lives in its own scope, so it is gone before the admin signs in and a second page
    // is built.
    AdminAccountDetails page(AdminContext{auth, nullptr, nullptr, nullptr});
    page.show();
    const size_t before = server.requests().size();
    page.downloadReceipt();
    ASSERT_TRUE(SnackBar::of(&page)->currentPlain());
    EXPECT_EQ(SnackBar::of(&page)->currentPlain()->message(),
              QStringLiteral("No subscription id available — cannot fetch receipt."));
    EXPECT_EQ(server.requests().size(), before);
  }
  // The download needs a connection as the platform reports it. A platform that cannot tell gives
  // no value, which counts as none, and the rest of the test is skipped.
  if (!SystemConnectivitySource().current().value_or(QList<ConnectionKind>{}).size())
    GTEST_SKIP() << "the platform reports no connection";
  signInAdmin();
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("receipt.pdf"));
  AdminAccountDetails page(AdminContext{auth, nullptr, nullptr, nullptr});
  page.show();

  // No file name means that the save was cancelled, which must end in a message and not in a file.
  files->answer.reset();
  page.downloadReceipt();
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(&page)->currentPlain() != nullptr; }));
  EXPECT_EQ(SnackBar::of(&page)->currentPlain()->message(), QStringLiteral("Download cancelled."));

  files->answer = target;
  // Saving works but opening will fail, so this one download leads both to the completion dialog
  // and to the error after "View Receipt".
  files->opens = false;
  page.downloadReceipt();
  // Presses while it runs are ignored.
  page.downloadReceipt();
  QDialog* dialog = nullptr;
  // The lambda stores the dialog as it looks for it, so the pointer is set once the wait succeeds.
  ASSERT_TRUE(test::spinUntil(
      [&] { return (dialog = page.findChild<QDialog*>(QStringLiteral("download-complete"))); }));
  EXPECT_TRUE(QFileInfo(target).size() > 0);
  QPushButton* view = nullptr;
  for (auto* b : dialog->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("View Receipt")) view = b;
  ASSERT_TRUE(view);
  QTest::mouseClick(view, Qt::LeftButton);
  // A list of exactly one path shows that the file was opened once, and that it is the one just
  // saved.
  EXPECT_EQ(files->opened, QStringList{target});
  ASSERT_TRUE(SnackBar::of(&page)->currentPlain());
  EXPECT_TRUE(
      SnackBar::of(&page)->currentPlain()->message().startsWith(QStringLiteral("Failed to open file: ")));
}

// "Download Complete" offers "Open File Location " and then "View Receipt";
// a click outside it closes it without opening anything.
TEST_F(AdminAccountDetailsTest, DownloadCompleteDialog) {
  if (!SystemConnectivitySource().current().value_or(QList<ConnectionKind>{}).size())
    GTEST_SKIP() << "the platform reports no connection";
  signInAdmin();
  QTemporaryDir folder;
  files->answer = folder.filePath(QStringLiteral("receipt.pdf"));
  AdminAccountDetails page(AdminContext{auth, nullptr, nullptr, nullptr});
  page.resize(1280, 800);
  page.show();
  // Starts a download and waits for its dialog. The result is a QPointer because the dialog may be
  // deleted when it closes; the pointer then turns null, and the waits below accept that as
  // closed.
  const auto openDialog = [&] {
    page.downloadReceipt();
    QDialog* dialog = nullptr;
    test::spinUntil([&] {
      dialog = page.findChild<QDialog*>(QStringLiteral("download-complete"));
      return dialog && dialog->isVisible();
    });
    return QPointer<QDialog>(dialog);
  };

  QPointer<QDialog> dialog = openDialog();
  ASSERT_TRUE(dialog);
  QList<QPushButton*> actions = dialog->findChildren<QPushButton*>();
  // The order of child widgets need not be their order on screen, so the buttons are sorted from
  // left to right before their texts are compared.
  std::sort(actions.begin(), actions.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  QStringList texts;
  for (QPushButton* b : actions) texts << b->text();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Open File Location "), QStringLiteral("View Receipt")}));
  // The click has to land outside the dialog. If the dialog ever covered this corner, the test
  // below would prove nothing.
  ASSERT_FALSE(dialog->geometry().contains(page.mapToGlobal(QPoint(5, 5))));
  // Clicking the window rather than a widget sends the press through Qt's normal window handling,
  // as a real click on the page behind the dialog would go.
  QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(test::spinUntil([&] { return !dialog || !dialog->isVisible(); }));
  EXPECT_TRUE(files->opened.isEmpty());
  EXPECT_TRUE(files->folders.isEmpty());

  // "Open File Location " opens the receipt's folder and closes the dialog.
  dialog = openDialog();
  ASSERT_TRUE(dialog);
  // The label ends in a space, and the comparison needs it to find the button.
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Open File Location ")) QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(files->folders, QStringList{QFileInfo(*files->answer).absolutePath()});
  ASSERT_TRUE(test::spinUntil([&] { return !dialog || !dialog->isVisible(); }));
}

TEST_F(AdminAccountDetailsTest, ServerMessagesUnderTheFieldsAndPasswordRules) {
  signInAdmin();
  // Two of the keys belong to fields of the form, while middle_name has none, so its message is
  // the one expected in the snack bar.
  server.script("PATCH", "/api/auth/me",
                dev::Reply::json(422, R"({"message":"Invalid","errors":{"first_name":["Too short."],
                                 "email":["Taken."],"middle_name":["Odd."]}})"),
                1);
  AdminAccountDetails page(AdminContext{auth, nullptr, nullptr, nullptr});
  page.resize(1280, 800);
  page.show();
  auto* profile = page.findChild<AdminProfileForm*>();
  ASSERT_TRUE(profile);
  profile->submit();
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(&page)->current() != nullptr; }));
  // What no field shows comes in the snack bar.
  EXPECT_EQ(SnackBar::of(&page)->current()->message(), QStringLiteral("Odd."));
  // Returns the server message shown under a field, or empty text if there is none. It looks for
  // the two scripted texts alone, and hidden labels are passed over because a field may keep one
  // that is not in use.
  const auto message = [](QWidget* field) {
    for (QLabel* l : field->findChildren<QLabel*>())
      if (l->isVisibleTo(field) &&
          (l->text() == QStringLiteral("Too short.") || l->text() == QStringLiteral("Taken.")))
        return l->text();
    return QString();
  };
  EXPECT_EQ(message(profile->field(QStringLiteral("First Name"))), QStringLiteral("Too short."));
  EXPECT_EQ(message(profile->field(QStringLiteral("Email Address"))), QStringLiteral("Taken."));

  // Under the key the request used, the message shows under the field alone.
  SnackBar::hideCurrent(&page);
  // Pressing into a field drops its stored message, so the form can be sent.
  for (const char* name : {"First Name", "Email Address"})
    Q_EMIT profile->field(QLatin1String(name))->tapped();
  server.script("PATCH", "/api/auth/me",
                dev::Reply::json(422, R"({"message":"Invalid","errors":{"email_address":["Taken."]}})"), 1);
  profile->submit();
  // The button stops loading once the answer is in; the posted events after it let the messages
  // reach the labels.
  ASSERT_TRUE(test::spinUntil([&] { return !profile->submitButton()->isLoading(); }));
  test::settlePosted();
  EXPECT_EQ(message(profile->field(QStringLiteral("Email Address"))), QStringLiteral("Taken."));
  EXPECT_EQ(message(profile->field(QStringLiteral("First Name"))), QString());
  // The one message has a field to go to, so nothing is left for the snack bar.
  EXPECT_FALSE(SnackBar::of(&page)->current());

  auto* password = page.findChild<AdminPasswordForm*>();
  ASSERT_TRUE(password);
  PasswordInput* fresh = password->field(QStringLiteral("New Password"));
  // Twenty-one letters are typed and the field keeps 20.
  QTest::keyClicks(fresh->lineEdit(), QStringLiteral("abcdefghijklmnopqrstu"));
  EXPECT_EQ(fresh->text().size(), 20);
  // Seven characters are one short of the minimum of 8. The current password is filled in and the
  // confirmation matches, which leaves the length as the rule that fails.
  fresh->setText(QStringLiteral("abcdefg"));
  password->field(QStringLiteral("Current Password"))->setText(QStringLiteral("admin123"));
  password->field(QStringLiteral("Confirm Password"))->setText(QStringLiteral("abcdefg"));
  const size_t before = server.requests().size();
  password->submit();
  // The form checks itself before sending, so the count must not have moved.
  EXPECT_EQ(server.requests().size(), before);
  bool shown = false;
  for (QLabel* l : fresh->findChildren<QLabel*>())
    shown = shown || (l->isVisibleTo(fresh) &&
                      l->text() == QStringLiteral("Value must have a length greater than or equal to 8."));
  EXPECT_TRUE(shown);
}

// Messages coming and going under the profile form's fields: the two names
// stay in line, and nothing of the password form beside it moves, even when
// a long message makes the profile form taller.
TEST_F(AdminAccountDetailsTest, MessagesMoveNothingBesideThem) {
  signInAdmin();
  AdminAccountDetails page(AdminContext{auth, nullptr, nullptr, nullptr});
  auto* profile = page.findChild<AdminProfileForm*>();
  auto* password = page.findChild<AdminPasswordForm*>();
  ASSERT_TRUE(profile && password);
  QWidget* title = nullptr;
  for (QLabel* l : password->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("Change Password")) title = l;
  ASSERT_TRUE(title);
  FormInput* first = profile->field(QStringLiteral("First Name"));
  FormInput* last = profile->field(QStringLiteral("Last Name"));
  FormInput* mail = profile->field(QStringLiteral("Email Address"));
  // Long enough to need more height than the short message, which is what could push the
  // neighbouring form down.
  const QString longMessage = QStringLiteral(
      "The email address has already been taken by another account of this school; choose another one.");
  // The page is reused for both sizes, so the messages are cleared at the end of each pass to give
  // the next one a clean start.
  for (const QSize size : {QSize(900, 700), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    page.resize(size);
    page.show();
    ASSERT_TRUE(test::waitExposed(&page));
    // Measures a widget's height position within the page. Pending events run first, since a
    // layout change caused by a new message takes effect when they are processed.
    const auto top = [&](QWidget* w) {
      QApplication::processEvents();
      return w->mapTo(&page, QPoint(0, 0)).y();
    };
    // Takes the positions of the password form's title and three inputs as one list, so a shift of
    // any of them makes the comparison fail.
    const auto besides = [&] {
      QList<int> out{top(title)};
      for (const char* name : {"Current Password", "New Password", "Confirm Password"})
        out << top(password->field(QLatin1String(name))->lineEdit());
      return out;
    };
    // Measured before any message is set; the three later comparisons refer back to it.
    const QList<int> before = besides();
    const int namesTop = top(first->lineEdit());
    first->setErrorText(validators::kRequiredMessage);
    EXPECT_EQ(top(first->lineEdit()), namesTop);
    EXPECT_EQ(top(last->lineEdit()), namesTop) << "the names stay in line";
    EXPECT_EQ(besides(), before) << "a short message";
    // The short message is still showing, so the form now carries both at once and is at its
    // tallest.
    mail->setErrorText(longMessage);
    EXPECT_EQ(besides(), before) << "a long message";
    first->setErrorText(std::nullopt);
    mail->setErrorText(std::nullopt);
    EXPECT_EQ(besides(), before) << "the messages gone";
  }
}

// The demo school's page whole at every window size: the columns' labels and
// values and the password fields' hints are not cut.
TEST_F(AdminAccountDetailsTest, WholeAtEveryWindowSize) {
  signInAdmin();
  start();
  // The plan name arrives after the page opens. Waiting for it means that the layout is judged
  // with the loaded text instead of the dash. The page is looked up on each pass because it may
  // not be there yet.
  ASSERT_TRUE(test::spinUntil([&] {
    auto* page = qobject_cast<AdminAccountDetails*>(app->view().currentPage());
    return page && page->columnValue(QStringLiteral("Subscription Plan")) == QStringLiteral("Monthly");
  }));
  for (const QSize size : {QSize(900, 700), QSize(1280, 800), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    app->resize(size);
    // A resize may take effect later, and a layout checked too early would belong to the previous
    // size.
    EXPECT_TRUE(test::spinUntil([&] { return app->size() == size; }));
    test::settlePosted();
    const auto problems = test::checkLayout(app.get());
    EXPECT_TRUE(problems.isEmpty()) << test::describe(problems).toStdString();
    // The width goes into the name, as in admin-account-details-900, so the three pictures do not
    // overwrite each other.
    shoot(app.get(), QStringLiteral("admin-account-details-%1").arg(size.width()));
  }
}

}  // namespace
}  // namespace ovk::admin
