#pragma once

#include "ui/shared/form/ui/form_field.h"

#include <QLineEdit>

class QLabel;

namespace ovk {

// The text entry that sits inside a cell of an input table: it draws no
// border, leaving the frame to the cell, and keeps 5 pixels of room above
// and below. `hint` while empty, text masked when `obscureText` is set, at
// most `maxLength` characters, and its validation message underneath.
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
