#pragma once

#include "ui/shared/form/ui/form_field.h"

#include <QComboBox>
#include <QVariant>
#include <QVariantMap>

class QLabel;

namespace ovk {
class MessageLine;
}

namespace ovk {

// A form field with a drop-down across its whole width, inset 10 pixels on
// every side: a white prefix icon, the hint until something is chosen, a
// white outline (the error colour while a message shows) and a navy menu.
// Each map of `items` is one entry: value under `valueKey`, text under
// `labelKey`. `value()` is the chosen value as text (empty when none).
class DropDownInput final : public FormField {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DropDownInput)

 public:
  struct Options {
    QString prefixIcon;
    QString hint;
    int borderRadius = 5;
    QString valueKey = QStringLiteral("value");
    QString labelKey = QStringLiteral("label");
  };

  DropDownInput(Options options, QList<QVariantMap> items, QWidget* parent = nullptr);

  QString value() const override;
  QVariant chosenValue() const;
  void setItems(QList<QVariantMap> items);
  // Chooses the entry whose value is `value` (as a user would).
  bool choose(const QVariant& value);
  QComboBox* comboBox() const { return _combo; }

 Q_SIGNALS:
  // The user chose an entry; its value.
  void chosen(const QVariant& value);

 protected:
  void showError(const std::optional<QString>& message) override;

 private:
  Options _options;
  QComboBox* _combo;
  MessageLine* _message;
  void restyle();
};

}  // namespace ovk
