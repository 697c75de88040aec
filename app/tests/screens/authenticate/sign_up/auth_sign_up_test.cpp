/*
 * Drives the two-step sign-up page by filling fields and pressing buttons, against a test server
 * that can be scripted to fail. The page first loads the countries and shows its form only
 * afterwards, so the tests wait on formShown() before touching a field. Step 0 takes the account
 * and step 1 the profile; a submit goes to one of two endpoints depending on the account type.
 * Scripted replies then show where each kind of failure appears: under a field, in the alert, in
 * the snack bar or as the load error view.
 */
#include "support/auth_fixture.h"
#include "ui/screens/authenticate/sign_up/sign_up.h"
#include "ui/shared/components/alert/alert.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/dropdown_input.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/inputs/phone_input.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;
using Json = nlohmann::ordered_json;

class SignUpTest : public test::AuthPageTest {
 protected:
  void SetUp() override {
    AuthPageTest::SetUp();
    open();
  }
  void TearDown() override {
    // The page was given the fixture's session and navigation, so it is destroyed before the base
    // tears down.
    page.reset();
    AuthPageTest::TearDown();
  }
  void open() {
    page = std::make_unique<SignUpWidget>(session, navigation());
    page->resize(1280, 730);
    page->show();
  }
  bool formShown() {
    return test::spinUntil([&] { return page->view() == SignUpWidget::View::Form; });
  }
  // Needs the form to be shown, because the country chosen is the first entry of the loaded list.
  // The school name is set for an Individual too, although that type hides the field.
  void fillAccount(const char* type) {
    page->accountTypeField()->choose(QString::fromLatin1(type));
    page->schoolNameField()->setText(QStringLiteral("Hill School"));
    page->countryField()->choose(page->countryField()->comboBox()->itemData(0));
  }
  void fillProfile(const QString& phone = QStringLiteral("0712345678")) {
    // The page starts in region US, so the region is switched first for the local number to be
    // read as Kenyan: 0712345678 becomes +254712345678.
    page->phoneField()->setRegion(QStringLiteral("KE"));
    page->firstNameField()->setText(QStringLiteral("Wanjiku"));
    page->lastNameField()->setText(QStringLiteral("Mwangi"));
    page->phoneField()->lineEdit()->setText(phone);
    page->emailField()->setText(QStringLiteral("new@ovk.test"));
    page->passwordField()->setText(QStringLiteral("longpassword"));
    page->confirmPasswordField()->setText(QStringLiteral("longpassword"));
  }

  std::unique_ptr<SignUpWidget> page;
};

TEST_F(SignUpTest, AccountStepChecksAndSchoolName) {
  ASSERT_TRUE(formShown());
  EXPECT_EQ(page->phoneField()->region(), QStringLiteral("US"));
  EXPECT_EQ(page->phoneField()->value(), QString());
  press(page->nextButton());
  EXPECT_EQ(page->currentStep(), 0);
  EXPECT_EQ(page->accountTypeField()->errorText(), QStringLiteral("This field cannot be empty."));

  fillAccount("School");
  EXPECT_TRUE(page->schoolNameField()->isVisible());
  page->accountTypeField()->choose(QStringLiteral("Individual"));
  EXPECT_FALSE(page->schoolNameField()->isVisible());
  // Going through Individual only hides the school name. Its text survives, so Next passes here
  // without typing it again.
  page->accountTypeField()->choose(QStringLiteral("Group"));
  EXPECT_EQ(page->schoolNameField()->text(), QStringLiteral("Hill School"));  // kept
  press(page->nextButton());
  EXPECT_EQ(page->currentStep(), 1);
  press(page->backButton());
  EXPECT_EQ(page->currentStep(), 0);
}

TEST_F(SignUpTest, ProfileChecksRefuseBeforeAnyRequest) {
  ASSERT_TRUE(formShown());
  fillAccount("Individual");
  press(page->nextButton());
  struct Case {
    const char* phone;
    const char* confirm;
    const char* message;
  };
  // Each row breaks one rule: an empty phone, a number that is not a mobile one, and a
  // confirmation that differs from the password. The first two keep the confirmation equal, so the
  // phone alone is at fault.
  const Case cases[] = {{"", "longpassword", "This field cannot be empty"},
                        {"0201234567", "longpassword", "Invalid mobile phone number"},
                        {"0712345678", "different!", "This field value must be same as the password value."}};
  for (const auto& c : cases) {
    fillProfile(QLatin1String(c.phone));
    page->confirmPasswordField()->setText(QLatin1String(c.confirm));
    press(page->submitButton());
    // The phone's message is taken first; the confirmation's is read only when the phone has none,
    // as in the third row.
    const auto shown = page->phoneField()->errorText() ? page->phoneField()->errorText()
                                                       : page->confirmPasswordField()->errorText();
    EXPECT_EQ(shown, QLatin1String(c.message)) << c.phone;
  }
  EXPECT_EQ(requestsTo("/api/auth/register"), 0u);
}

TEST_F(SignUpTest, IndividualSignsUpThenSignsIn) {
  ASSERT_TRUE(formShown());
  fillAccount("Individual");
  press(page->nextButton());
  fillProfile();
  press(page->submitButton());
  ASSERT_TRUE(test::spinUntil([&] { return auth->isLoggedIn(); }));
  const auto sent = Json::parse(server.lastRequest("/api/auth/register")->body);
  EXPECT_EQ(sent.value("phone_number", ""), "+254712345678");  // typed with its leading 0
  EXPECT_EQ(sent.value("email", ""), "new@ovk.test");
  // The page's own data still has the school name and calls the number "phone". The service
  // renames it, which is why the request above is read under phone_number.
  EXPECT_EQ(keysOf(page->toJsonData().toStdString()),
            (std::vector<std::string>{"school_name", "country", "country_id", "first_name", "last_name",
                                      "phone", "email", "password", "confirm_password"}));
}

TEST_F(SignUpTest, ServerMessagesGoToTheirStep) {
  ASSERT_TRUE(formShown());
  // The reply has one message for each step. The page must return to step 0 for the school name,
  // while the email message waits on step 1 until the user gets there.
  server.script("POST", "/api/create-school",
                Reply::json(422, R"({"errors":{"school_name":["Name taken."],"email":["Email taken."]}})"),
                1);
  fillAccount("School");
  press(page->nextButton());
  fillProfile();
  press(page->submitButton());
  ASSERT_TRUE(test::spinUntil([&] { return !page->isLoading() && page->currentStep() == 0; }));
  EXPECT_EQ(page->schoolNameField()->errorText(), QStringLiteral("Name taken."));
  press(page->nextButton());  // still refused: only a tap drops the server message
  EXPECT_EQ(page->currentStep(), 0);
  press(page->schoolNameField()->lineEdit());
  press(page->nextButton());
  ASSERT_EQ(page->currentStep(), 1);
  EXPECT_EQ(page->emailField()->errorText(), QStringLiteral("Email taken."));

  // A message under a key no field reads shows in the card's alert.
  server.script("POST", "/api/create-school", Reply::json(422, R"({"errors":{"type":["Unknown type."]}})"),
                1);
  // The tap drops the server's email message, which would otherwise keep the form from being
  // submitted again.
  press(page->emailField()->lineEdit());
  press(page->submitButton());
  ASSERT_TRUE(test::spinUntil([&] { return !page->isLoading(); }));
  EXPECT_TRUE(page->alert()->isVisible());
  EXPECT_EQ(page->alert()->text(), QStringLiteral("Unknown type."));
}

TEST_F(SignUpTest, OtherFailuresShowTheSnackBarAndBusyIgnoresPresses) {
  ASSERT_TRUE(formShown());
  // The held answer keeps the request open until releaseHeld(), so the second Submit and the Back
  // press surely fall in the busy time. One request in the end proves that the second press sent
  // nothing.
  server.script("POST", "/api/auth/register", test::heldAnswer("{}", 500), 1);
  fillAccount("Individual");
  press(page->nextButton());
  fillProfile();
  press(page->submitButton());
  ASSERT_TRUE(page->isLoading());
  press(page->submitButton());
  press(page->backButton());
  EXPECT_EQ(page->currentStep(), 1);
  ASSERT_TRUE(test::releaseHeld(server));
  ASSERT_TRUE(test::spinUntil([&] { return !page->isLoading(); }));
  EXPECT_EQ(requestsTo("/api/auth/register"), 1u);
  auto* snack = SnackBar::of(page.get())->current();
  ASSERT_NE(snack, nullptr);
  EXPECT_EQ(snack->title(), QStringLiteral("An error has occurred."));
  EXPECT_EQ(SnackBar::of(page.get())->currentDuration(), 10s);  // the model's own duration
}

TEST_F(SignUpTest, CountryLoadFailureOffersTryAgain) {
  ASSERT_TRUE(formShown());  // the first page's request must not take the scripted failure
  page.reset();
  // Limited to one failure, so the request made by Try again gets the server's normal answer and
  // the form appears.
  server.script("GET", "/api/countries", Reply::json(500, "{}"), 1);
  open();
  ASSERT_TRUE(test::spinUntil([&] { return page->view() == SignUpWidget::View::LoadError; }));
  EXPECT_EQ(page->loadErrorTitle()->text(), QStringLiteral("An error has occurred."));
  press(page->tryAgainButton());
  EXPECT_TRUE(formShown());
}

}  // namespace
}  // namespace ovk
