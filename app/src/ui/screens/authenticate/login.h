#pragma once

#include "core/session/sign_in_session.h"
#include "core/shared/form/laravel_errors.h"
#include "ui/screens/authenticate/navigation.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractItemView;
class QCompleter;
class QFrame;
class QHBoxLayout;
class QLabel;
class QStandardItemModel;
class QVBoxLayout;

namespace ovk {

class ActionButton;
class Alert;
class Form;
class FormInput;
class OutlinedActionButton;
class PasswordInput;

// The sign-in page: user name (with the remembered administrator accounts),
// password, and, for an admission number (a user name without "@"), the
// school code. A successful sign-in needs no navigation: the session
// notifies and the root router moves on.
class LoginWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(LoginWidget)

 public:
  LoginWidget(std::shared_ptr<SignInSession> session, AuthNavigation navigation, QWidget* parent = nullptr);

  // A user name that is not blank and has no "@" is an admission number.
  bool isAdmissionNumberMode() const;
  bool isLoading() const { return _loading; }
  std::optional<QString> alertText() const { return _alertText; }

  FormInput* identifierField() const { return _identifier; }
  PasswordInput* passwordField() const { return _password; }
  FormInput* schoolCodeField() const { return _schoolCode; }
  ActionButton* loginButton() const { return _login; }
  OutlinedActionButton* cancelButton() const { return _cancel; }
  Alert* alert() const { return _alert; }
  // The remembered accounts' menu (shown while the user name is empty).
  QAbstractItemView* accountsMenu() const;

  // Fills the fields from the remembered account at `index` of the menu.
  void chooseAccount(int index);
  // Opens the remembered accounts' menu when it has something to offer.
  void openAccountsMenu();
  void submit();

 private:
  QVBoxLayout* buildFields(QWidget* card, int gap);
  // "Login" and "Cancel".
  QHBoxLayout* buildButtons(QWidget* card);
  void buildAccountsMenu();
  void rebuild();
  void setLoading(bool loading);
  void setAlert(std::optional<QString> text);
  void finishSubmit(const std::optional<ErrorModel>& failure);
  void fillAccount(const RememberedAccount& account);

  std::shared_ptr<SignInSession> _session;
  AuthNavigation _navigation;
  LaravelErrors _errors;
  bool _loading = false;
  std::optional<QString> _alertText;
  QList<RememberedAccount> _shownAccounts;
  quint64 _accountChoice = 0;  // the latest choice wins

  Form* _form;
  Alert* _alert;
  FormInput* _identifier;
  PasswordInput* _password;
  QWidget* _schoolBlock;
  FormInput* _schoolCode;
  ActionButton* _login;
  OutlinedActionButton* _cancel;
  QStandardItemModel* _accountItems;
  QCompleter* _accounts;
};

}  // namespace ovk
