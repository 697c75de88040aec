/*
 * Runs the change-password dialog, and the flow beneath it, against a scripted server after
 * signing in. The form's own checks stop bad input before a request is made; after that a 422
 * answer lands under its field, a 401 in a snack bar, and a success runs the callback and closes
 * the dialog. The dialog tests go through fill() and the buttons, then spin the event loop until
 * the answer shows. The last test drives the flow directly and deletes it while its request is
 * under way.
 */
#include "core/shared/flows/password_change_flow.h"
#include "support/auth_fixture.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/popup_form/popup_form.h"
#include "ui/shared/components/reset_password/_form.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

class ChangePasswordTest : public test::AuthPageTest {
 protected:
  void SetUp() override {
    AuthPageTest::SetUp();
    // A fatal failure in SetUp() also keeps the test body from running, so no test goes on without
    // a signed-in session.
    ASSERT_FALSE(
        test::await(auth->login(QStringLiteral("admin@ovk.test"), QStringLiteral("admin123"))).value());
    host.resize(1280, 800);
    host.show();
    // The callback reads the dialog member when it runs, not when it is made, so it sees the
    // pointer this statement assigns. If the dialog has gone by then, it records false.
    dialog = ResetPasswordForm::dialog(
        session, [this] { successes.append(dialog ? dialog->isVisible() : false); }, &host);
    // The cast is unchecked and relies on dialog() having put a ResetPasswordForm inside.
    form = static_cast<ResetPasswordForm*>(dialog->form());
    dialog->show();
  }
  void fill(const char* current, const char* next, const char* confirm) {
    form->currentPasswordField()->setText(QLatin1String(current));
    form->newPasswordField()->setText(QLatin1String(next));
    form->confirmPasswordField()->setText(QLatin1String(confirm));
  }

  QWidget host;
  // Turns null when the dialog is deleted, so a test can ask about it after it closed.
  QPointer<PopupForm> dialog;
  // Not cleared when the dialog goes, so it must not be used once a test has let the dialog close.
  ResetPasswordForm* form = nullptr;
  QList<bool> successes;  // whether the dialog was still open when onSuccess ran
};

TEST_F(ChangePasswordTest, FormChecksRefuseWithoutRequest) {
  struct Case {
    const char *current, *next, *confirm;
    const char* message;
  };
  // Every row breaks a single rule. In the third the current password has 7 characters, one too
  // few, while the other two fields are valid and equal.
  const Case cases[] = {
      {"admin123x", "admin123x", "admin123x", "New password must differ from current password."},
      {"admin123x", "newpass123", "newpass124", "This field value must be same as the password value."},
      {"admin12", "newpass123", "newpass123", "Value must have a length greater than or equal to 8."},
  };
  for (const auto& c : cases) {
    fill(c.current, c.next, c.confirm);
    press(dialog->submitButton());
    QStringList shown;
    for (auto* f : {form->currentPasswordField(), form->newPasswordField(), form->confirmPasswordField()}) {
      if (f->errorText()) shown.append(*f->errorText());
    }
    // Comparing the whole list also checks that the other two fields show nothing.
    EXPECT_EQ(shown, QStringList{QLatin1String(c.message)}) << c.current << " " << c.next;
  }
  EXPECT_EQ(requestsTo("/api/users/change-password"), 0u);
}

// Empty, the fields still name themselves: their labels stay above them.
TEST_F(ChangePasswordTest, EmptyFieldsKeepTheirLabelsAboveThem) {
  for (FormInput* field : {static_cast<FormInput*>(form->currentPasswordField()),
                           static_cast<FormInput*>(form->newPasswordField()),
                           static_cast<FormInput*>(form->confirmPasswordField())}) {
    SCOPED_TRACE(field->label().toStdString());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->labelIsUp());
    EXPECT_EQ(field->lineEdit()->placeholderText(), QString());
  }
}

TEST_F(ChangePasswordTest, ServerMessageShownAndClearedOnTap) {
  server.script("POST", "/api/users/change-password",
                Reply::json(422, R"({"errors":{"new_password":["Too common."]}})"), 1);
  fill("admin123", "password1", "password1");
  press(dialog->submitButton());
  ASSERT_TRUE(test::spinUntil([&] { return form->newPasswordField()->errorText().has_value(); }));
  EXPECT_EQ(form->newPasswordField()->errorText(), QStringLiteral("Too common."));
  EXPECT_EQ(SnackBar::of(&host)->current(), nullptr);
  // A press on the field is enough to clear the message; the text does not have to change.
  press(form->newPasswordField()->lineEdit());
  EXPECT_EQ(form->newPasswordField()->errorText(), std::nullopt);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ChangePasswordTest, WrongCurrentPasswordTitlesTheSnackBar) {
  server.script("POST", "/api/users/change-password",
                Reply::json(401, R"({"message":"Wrong password given."})"), 1);
  fill("admin999", "password1", "password1");
  press(dialog->submitButton());
  // Shown in the dialog's own window, where the user is looking.
  ASSERT_TRUE(test::spinUntil([&] { return SnackBar::of(form)->current() != nullptr; }));
  // The title is not in the answer, so it comes from the client, while the message below is the
  // server's own text.
  EXPECT_EQ(SnackBar::of(form)->current()->title(), QStringLiteral("Current password incorrect"));
  EXPECT_EQ(SnackBar::of(form)->current()->message(), QStringLiteral("Wrong password given."));
  EXPECT_EQ(SnackBar::of(form)->currentDuration(), 10s);
  press(SnackBar::of(form)->current()->closeButton());
  EXPECT_EQ(SnackBar::of(form)->current(), nullptr);
}

TEST_F(ChangePasswordTest, SuccessRunsCallbackThenCloses) {
  // The answer waits for releaseHeld(), so the form is sure to be loading during the presses that
  // follow.
  server.script("POST", "/api/users/change-password", test::heldAnswer("{}"), 1);
  fill("admin123", "password1", "password1");
  press(dialog->submitButton());
  ASSERT_TRUE(form->isLoading());
  // Neither button may act while loading: the single request counted below speaks for the submit
  // button, the dialog still being visible for the cancel button.
  press(dialog->submitButton());
  press(dialog->cancelButton());
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_TRUE(test::releaseHeld(server));
  // The dialog may be deleted or just hidden when it closes, and either ends the wait.
  ASSERT_TRUE(test::spinUntil([&] { return !dialog || !dialog->isVisible(); }));
  EXPECT_EQ(successes, QList<bool>{true});
  ASSERT_EQ(requestsTo("/api/users/change-password"), 1u);
  EXPECT_TRUE(server.lastRequest("/api/users/change-password")->header("Authorization").has_value());
}

// The flow under the three password forms: one change at a time, and its
// answer reaches the caller even when the form (and its flow) went.
TEST_F(ChangePasswordTest, FlowSendsOneChangeAndAnswersAfterItWent) {
  server.script("POST", "/api/users/change-password", Reply::json(200, "{}"), 1);
  auto* flow = new PasswordChangeFlow(session);
  // Shared with the callbacks by value, so the slot outlives the flow and can still be written
  // after it is deleted. It stays empty until an answer comes.
  auto answered = std::make_shared<std::optional<bool>>();
  // The new password and its confirmation differ, and the body checked at the end carries both as
  // given: the flow leaves that comparison to the form.
  ASSERT_TRUE(flow->submit(QStringLiteral("admin123"), QStringLiteral("password1"),
                           QStringLiteral("password2"),
                           [answered](const ResultError<bool>& result) { *answered = result.succeeded(); }));
  EXPECT_TRUE(flow->isBusy());
  // The refused call would store false if its callback ran, so the true expected at the end counts
  // against that as well.
  EXPECT_FALSE(flow->submit(QStringLiteral("admin123"), QStringLiteral("password1"),
                            QStringLiteral("password1"),
                            [answered](const ResultError<bool>&) { *answered = false; }));
  delete flow;
  ASSERT_TRUE(test::spinUntil([&] { return answered->has_value(); }));
  EXPECT_EQ(*answered, true);
  ASSERT_EQ(requestsTo("/api/users/change-password"), 1u);
  EXPECT_EQ(server.lastRequest("/api/users/change-password")->body,
            R"({"current_password":"admin123","new_password":"password1","confirm_password":"password2"})");
}

}  // namespace
}  // namespace ovk
