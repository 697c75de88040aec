#pragma once

#include "core/session/sign_in_session.h"
#include "core/shared/form/laravel_errors.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ovk {

class Alert;
class AuthProvider;
class Form;
class PasswordChangeFlow;
class PasswordInput;
class PopupForm;

// The change-password form (current, new, confirmation) shown in a
// PopupForm titled "Reset Your Password". After a successful change it calls
// `onSuccess`, then closes its dialog.
class ResetPasswordForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kFailureSnackDuration{20};
  static constexpr std::chrono::seconds kSuccessSnackDuration{20};

  ResetPasswordForm(std::shared_ptr<SignInSession> session, std::function<void()> onSuccess,
                    QWidget* parent = nullptr);

  // The dialog holding a new form; open it with open() or exec().
  static PopupForm* dialog(std::shared_ptr<SignInSession> session, std::function<void()> onSuccess,
                           QWidget* parent = nullptr);
  // Opens the dialog of the bars' and the drawer's menus over `parent`: a
  // changed password signs out through `auth`, then `parent`'s window (which
  // outlives the signed-in pages) says so for kSuccessSnackDuration.
  static void openSigningOut(std::shared_ptr<SignInSession> session, QPointer<AuthProvider> auth,
                             QWidget* parent);

  // {"current_password", "new_password", "confirm_password"} as typed.
  QString toJsonData() const;
  bool isLoading() const;
  void submit(QDialog* dialog);

  PasswordInput* currentPasswordField() const { return _current; }
  PasswordInput* newPasswordField() const { return _new; }
  PasswordInput* confirmPasswordField() const { return _confirm; }
  Alert* alert() const { return _alert; }

 private:
  void finish(QPointer<QDialog> dialog, const ResultError<bool>& result);

  PasswordChangeFlow* _change;
  std::function<void()> _onSuccess;
  LaravelErrors _errors;
  Form* _form;
  Alert* _alert;
  PasswordInput* _current;
  PasswordInput* _new;
  PasswordInput* _confirm;
};

}  // namespace ovk
