#pragma once

#include "ui/shared/form/ui/form_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class QLabel;

namespace ovk {

class CountrySheet;

// The phone entry: a country picker showing the chosen country and its
// dialling code before the national number; pressing the picker slides the
// country list (CountrySheet) up over the window's lower part. A new entry
// has no number and the United States chosen. `value()` is the national
// number as typed.
class PhoneInput : public FormField {
  Q_OBJECT

 public:
  explicit PhoneInput(const QString& label, QWidget* parent = nullptr);

  QString value() const override { return _edit->text(); }
  QString region() const { return _region; }
  void setRegion(const QString& region);
  // "+", the dialling code and the national number (E.164).
  QString e164() const;

  QLineEdit* lineEdit() const { return _edit; }
  QToolButton* countryButton() const { return _country; }
  // Opens the country list (as pressing the picker does).
  CountrySheet* openCountrySheet();

 protected:
  void showError(const std::optional<QString>& message) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _label;
  QString _region = QStringLiteral("US");
  QToolButton* _country;
  QLineEdit* _edit;
  QLabel* _message;
};

}  // namespace ovk
