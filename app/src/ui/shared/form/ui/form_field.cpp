/*
 * Turns a field's value into a message: validate() runs the validator, and setErrorText() stores
 * the result and has the subclass draw it if it changed.
 */
#include "ui/shared/form/ui/form_field.h"

#include <QEvent>

namespace ovk {

FormField::FormField(QWidget* parent) : QWidget(parent) {}

bool FormField::validate() {
  // Without a validator every value passes.
  setErrorText(_validator ? _validator(value()) : std::nullopt);
  return !_error.has_value();
}

void FormField::setErrorText(const std::optional<QString>& message) {
  if (_error == message) return;
  _error = message;
  showError(_error);
}

void FormField::noteUserChange() {
  // Validates first, so listeners to userChanged() find the message up to date.
  if (_validateOnInteraction) validate();
  Q_EMIT userChanged();
}

void FormField::watchTaps(QWidget* child) { child->installEventFilter(this); }

bool FormField::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) Q_EMIT tapped();
  return QWidget::eventFilter(watched, event);
}

}  // namespace ovk
