/*
 * Declares the page that creates an account and then signs the new user in. At a given moment it
 * is in one of three views (Loading, LoadError or Form), and within the form at a numbered step.
 * _view, _currentStep and _loading hold that state; getters expose it together with the child
 * widgets, while the setters and builders stay private. Outside callers drive the page through
 * loadCountries(), goOn() and goBack().
 */
#pragma once

#include "core/session/sign_in_session.h"
#include "core/shared/form/laravel_errors.h"
#include "ui/screens/authenticate/navigation.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>

// Pointers to these classes are all this header needs, so forward declarations are enough; code
// that calls into a returned widget must include that widget's own header.
class QLabel;
class QStackedWidget;

namespace ovk {

class ActionButton;
class Alert;
class DropDownInput;
class Form;
class FormInput;
class OutlinedActionButton;
class PasswordInput;
class PhoneInput;

// The sign-up page: step 1 the account type, name and country, step 2 the
// person's details; then the new user is signed in with the same e-mail and
// password.
class SignUpWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SignUpWidget)

 public:
  static constexpr std::chrono::seconds kFailureSnackDuration{20};

  SignUpWidget(std::shared_ptr<SignInSession> session, AuthNavigation navigation, QWidget* parent = nullptr);

  // View and step are separate values: by their initialisers the page begins in Loading with step
  // 0, so currentStep() returns a number even when no form is on show.
  enum class View { Loading, LoadError, Form };
  View view() const { return _view; }
  int currentStep() const { return _currentStep; }
  bool isLoading() const { return _loading; }
  // The request body, keys in the back end's order.
  QString toJsonData() const;

  DropDownInput* accountTypeField() const { return _accountType; }
  FormInput* schoolNameField() const { return _schoolName; }
  DropDownInput* countryField() const { return _country; }
  FormInput* firstNameField() const { return _firstName; }
  FormInput* lastNameField() const { return _lastName; }
  PhoneInput* phoneField() const { return _phone; }
  FormInput* emailField() const { return _email; }
  PasswordInput* passwordField() const { return _password; }
  PasswordInput* confirmPasswordField() const { return _confirmPassword; }
  ActionButton* nextButton() const { return _next; }
  ActionButton* submitButton() const { return _submit; }
  OutlinedActionButton* cancelButton() const { return _cancel; }
  OutlinedActionButton* backButton() const { return _back; }
  Alert* alert() const { return _alert; }
  QLabel* loadErrorTitle() const { return _loadErrorTitle; }
  QLabel* loadErrorMessage() const { return _loadErrorMessage; }
  QWidget* tryAgainButton() const { return _tryAgain; }

  void loadCountries();
  void goBack();
  void goOn();

 private:
  QWidget* buildCard();
  QWidget* buildLoadError();
  QWidget* buildAccountStep();
  QWidget* buildProfileStep();
  void setView(View view);
  void setStep(int step);
  void setLoading(bool loading);
  // std::nullopt is distinct from an empty string here, so a caller can pass "no text" explicitly.
  void setAlert(const std::optional<QString>& text);
  void submit();
  // The success value is itself optional, so a succeeded result may still carry no string; success
  // and the presence of a text are two separate checks.
  void finishSignUp(const ResultError<std::optional<QString>>& result);
  void refreshSchoolName();

  // Shared ownership: the session object cannot be destroyed while this page still holds the
  // pointer.
  std::shared_ptr<SignInSession> _session;
  AuthNavigation _navigation;
  LaravelErrors _errors;
  View _view = View::Loading;
  int _currentStep = 0;
  bool _loading = false;
  quint64 _countryLoad = 0;

  // The raw pointers from here on have no initialiser, so the constructor has to set each one
  // before a getter or method reads it.
  QStackedWidget* _views;
  QWidget* _card;
  Alert* _alert;
  QStackedWidget* _steps;
  QList<QLabel*> _stepMarks;
  Form* _accountForm;
  Form* _profileForm;
  DropDownInput* _accountType;
  FormInput* _schoolName;
  DropDownInput* _country;
  FormInput* _firstName;
  FormInput* _lastName;
  PhoneInput* _phone;
  FormInput* _email;
  PasswordInput* _password;
  PasswordInput* _confirmPassword;
  ActionButton* _next;
  OutlinedActionButton* _cancel;
  ActionButton* _submit;
  OutlinedActionButton* _back;
  QLabel* _loadErrorTitle;
  QLabel* _loadErrorMessage;
  QWidget* _tryAgain;
};

}  // namespace ovk
