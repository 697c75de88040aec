#pragma once

#include "ui/shared/form/ui/form_field.h"

#include <QLineEdit>

class QLabel;

namespace ovk {

// A bare text field for a table cell: no border of its own, 5 pixels above
// and below, a hint, optionally hidden text, its message under it.
class TableTextField final : public FormField {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TableTextField)

 public:
  TableTextField(const QString& hint, bool obscureText, int maxLength, QWidget* parent = nullptr);

  QString value() const override { return _edit->text(); }
  QLineEdit* lineEdit() const { return _edit; }

 protected:
  void showError(const std::optional<QString>& message) override;

 private:
  QLineEdit* _edit;
  QLabel* _message;
};

}  // namespace ovk
