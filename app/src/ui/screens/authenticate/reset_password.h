#pragma once

#include "ui/screens/authenticate/navigation.h"

#include <QWidget>

namespace ovk {

class ActionButton;
class FormInput;
class OutlinedActionButton;

// The password-reset page, reached only by its path. The back end has no
// request for a forgotten password, so "Submit" has no effect.
class ResetPasswordWidget final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ResetPasswordWidget)

 public:
  explicit ResetPasswordWidget(AuthNavigation navigation, QWidget* parent = nullptr);

  FormInput* emailField() const { return _email; }
  ActionButton* submitButton() const { return _submit; }
  OutlinedActionButton* cancelButton() const { return _cancel; }

 private:
  AuthNavigation _navigation;
  FormInput* _email;
  ActionButton* _submit;
  OutlinedActionButton* _cancel;
};

}  // namespace ovk
