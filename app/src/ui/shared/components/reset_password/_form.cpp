/*
 * Runs a password change from typed fields to the reply. submit validates the form and hands the
 * three texts to the change flow, whose busy signal drives the dialog's loading state; the reply
 * comes back to finish. There a success runs the callback and closes the dialog, a 422 goes back
 * into the form's fields or the alert, and other errors become a snack bar. The form and its
 * dialog may be gone by the time a reply arrives, so both are held by weak pointers.
 */
#include "ui/shared/components/reset_password/_form.h"

#include "core/session/sign_out.h"
#include "core/shared/flows/password_change_flow.h"
#include "ui/shared/components/alert/alert.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/popup_form/popup_form.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/form/ui/form.h"

#include <QDialog>
#include <QVBoxLayout>

namespace ovk {

ResetPasswordForm::ResetPasswordForm(std::shared_ptr<SignInSession> session, std::function<void()> onSuccess,
                                     QWidget* parent)
    : QWidget(parent),
      _change(new PasswordChangeFlow(std::move(session), this)),
      _onSuccess(std::move(onSuccess)) {
  setFixedWidth(450);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  _alert = new Alert(QString(), QStringLiteral("danger"), this);
  _alert->hide();
  column->addWidget(_alert);
  _current = PasswordInput::labelledAbove(QStringLiteral("Current Password"), this);
  _new = PasswordInput::labelledAbove(QStringLiteral("New Password"), this);
  _confirm = PasswordInput::labelledAbove(QStringLiteral("Confirm Password"), this);
  for (PasswordInput* field : {_current, _new, _confirm}) column->addWidget(field);

  // The form gets the address of _errors, so finish puts server errors into that same object
  // before it validates again.
  _form = new Form(this, &_errors);
  _form->add(_current, {validators::required(), validators::minLength(8)},
             QStringLiteral("current_password"));
  _form->add(_new,
             {validators::required(), validators::minLength(8),
              validators::differentFrom([this] { return _current->text(); },
                                        QStringLiteral("New password must differ from current password."))},
             QStringLiteral("new_password"));
  // The comparison reads the other field through a lambda, so it sees the text at the time of
  // validation. This field is added without a server key, unlike the other two.
  _form->add(_confirm, {validators::required(), validators::equalTo([this] { return _new->text(); },
                                                                    validators::kMustMatchPassword)});
}

PopupForm* ResetPasswordForm::dialog(std::shared_ptr<SignInSession> session, std::function<void()> onSuccess,
                                     QWidget* parent) {
  auto* form = new ResetPasswordForm(std::move(session), std::move(onSuccess));
  // The raw form pointer in the lambda stays good because the popup becomes the form's parent and
  // owns it.
  auto* popup = new PopupForm(
      QStringLiteral("Reset Your Password"), form, [form](QDialog* d) { form->submit(d); }, QString(),
      parent);
  // The dialog deletes itself and the form once closed, so a caller that keeps the pointer must
  // expect it to go.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  connect(form->_change, &PasswordChangeFlow::busyChanged, popup, &PopupForm::setLoading);
  return popup;
}

void ResetPasswordForm::openSigningOut(std::shared_ptr<SignInSession> session, QPointer<AuthProvider> auth,
                                       QWidget* parent) {
  // The window is looked up now, since signing out may remove the parent; the weak pointer covers
  // the window closing too.
  const QPointer<QWidget> host = parent->window();
  PopupForm* popup = dialog(
      std::move(session),
      [auth, host] {
        signOutThen(auth, [host](bool) {
          if (!host) return;
          SnackBar::hideCurrent(host);
          SnackBar::show(host, QStringLiteral("Request was Successfully."),
                         QStringLiteral("Your password has been changed."), CustomSnackBarType::success(),
                         kSuccessSnackDuration);
        });
      },
      parent);
  popup->open();
}

QString ResetPasswordForm::toJsonData() const {
  return PasswordChangeFlow::body(_current->text(), _new->text(), _confirm->text());
}

bool ResetPasswordForm::isLoading() const { return _change->isBusy(); }

void ResetPasswordForm::submit(QDialog* dialog) {
  // A second submit while a change is running is dropped, as is one whose fields don't pass.
  if (_change->isBusy() || !_form->validate()) return;
  _alert->hide();
  QPointer<ResetPasswordForm> self = this;
  QPointer<QDialog> host = dialog;
  _change->submit(_current->text(), _new->text(), _confirm->text(),
                  [self, host](const ResultError<bool>& result) {
                    if (self) self->finish(host, result);
                  });
}

void ResetPasswordForm::finish(QPointer<QDialog> dialog, const ResultError<bool>& result) {
  if (result.succeeded()) {
    // The callback runs before the dialog closes and may itself get rid of the dialog, so the
    // pointer is checked only afterwards.
    if (_onSuccess) _onSuccess();
    if (dialog) dialog->accept();
    return;
  }
  ErrorModel error = result.error();
  if (error.code == 422) {
    const auto* body = error.errorsJson();
    _errors = body ? LaravelErrors::fromBody(*body) : LaravelErrors();
    // Validating again lets the fields show the server's errors. If it passes, no field took them,
    // and the alert must tell the user instead.
    if (_form->validate()) {
      // No field reads the keys the server named; say it here.
      _alert->set(unclaimedServerMessage(_errors, {_form})
                      .value_or(QStringLiteral("Something went wrong, please try again later.")),
                  QStringLiteral("danger"));
      _alert->show();
    }
    return;
  }
  // The server's own words replace the general message. A 401 gets its special title only along
  // with such a message; without one the error keeps the title it had.
  if (const std::optional<QString> message = error.replyMessage()) {
    error.message = message;
    if (error.code == 401) error.title = QStringLiteral("Current password incorrect");
  }
  // The duration here is a fallback: one set in the error model wins.
  SnackBar::showError(this, error, kFailureSnackDuration);
}

}  // namespace ovk
