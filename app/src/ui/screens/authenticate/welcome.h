#pragma once

#include "ui/screens/authenticate/navigation.h"

#include <QWidget>

namespace ovk {

class ActionButton;

// The first signed-out page: a heading, a short text, "Sign Up" and "Login".
class WelcomeWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(WelcomeWidget)

 public:
  explicit WelcomeWidget(AuthNavigation navigation, QWidget* parent = nullptr);

  ActionButton* signUpButton() const { return _signUp; }
  ActionButton* loginButton() const { return _login; }

 private:
  AuthNavigation _navigation;
  ActionButton* _signUp;
  ActionButton* _login;
};

}  // namespace ovk
