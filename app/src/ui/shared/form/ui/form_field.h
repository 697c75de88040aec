#pragma once

#include "core/shared/form/validators.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace ovk {

// The base of every form input: a value as text, a validator, and the message
// it shows. With `validateOnInteraction` (the default) each user edit
// re-validates the field; `tapped` fires when the user presses into it.
class FormField : public QWidget {
  Q_OBJECT

 public:
  explicit FormField(QWidget* parent = nullptr);

  virtual QString value() const = 0;

  void setValidator(Validator validator) { _validator = std::move(validator); }
  void setValidateOnInteraction(bool on) { _validateOnInteraction = on; }

  // Runs the validator and shows its message; true when the value passes.
  bool validate();
  // The message shown under the field, if any.
  std::optional<QString> errorText() const { return _error; }
  // Shows or hides a message without running the validator.
  void setErrorText(const std::optional<QString>& message);

 Q_SIGNALS:
  // The user pressed into the field (before it takes focus).
  void tapped();
  // The user changed the value (typing, choosing, clearing).
  void userChanged();

 protected:
  // Subclasses call this after each change made by the user.
  void noteUserChange();
  // Subclasses call this for each child the user can press into.
  void watchTaps(QWidget* child);
  // Subclasses draw the message (border colour, text under the field).
  virtual void showError(const std::optional<QString>& message) = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Validator _validator;
  bool _validateOnInteraction = true;
  std::optional<QString> _error;
};

}  // namespace ovk
