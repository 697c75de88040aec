#pragma once

#include "ui/shared/form/ui/form_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class QLabel;
class QHBoxLayout;

namespace ovk {

class IconLabel;
class MessageLine;

// A one-line outlined text field: a label that sits inside the field while it
// is empty and unfocused and on the outline otherwise (always on the outline
// once `setLabelAlwaysUp`), a prefix icon, a clear
// mark that empties it, text cut at `maxLength`, the field's message under it,
// and a hint in the empty field while the label is on the outline.
// `onDark` draws it white for the navy cards, else navy.
class FormInput : public FormField {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(FormInput)

 public:
  struct Options {
    QString label;
    QString prefixIcon;  // icon name, empty for none
    bool onDark = false;
    int borderRadius = 5;
    int maxLength = 100;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    Qt::InputMethodHints inputHints = Qt::ImhNone;  // the keyboard type
    // Shown in the empty field once the label has moved up.
    QString hint{};
  };

  explicit FormInput(Options options, QWidget* parent = nullptr);

  QString value() const override { return _edit->text(); }
  QString text() const { return _edit->text(); }
  // A text the program fills in shows its start, as a person reads it; one
  // set while the field is being typed in keeps the cursor at its end.
  void setText(const QString& text) {
    _edit->setText(text);
    if (!_edit->hasFocus()) _edit->setCursorPosition(0);
  }
  QLineEdit* lineEdit() const { return _edit; }
  QToolButton* clearButton() const { return _clear; }
  QString label() const { return _options.label; }
  // Keeps the label on the outline, also while the field is empty.
  void setLabelAlwaysUp(bool up);
  // Whether the label stands on the outline now (else inside, as the placeholder).
  bool labelIsUp() const;
  // The height under the box that the field keeps for its message while
  // none shows.
  int messageRoom() const;

 protected:
  void showError(const std::optional<QString>& message) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Adds a mark at the end of the field (10 pixels apart).
  QToolButton* addTrailingButton(const QString& icon);
  QColor contentColor() const;

 private:
  void refreshLabel();
  QRect boxRect() const;

  Options _options;
  bool _labelAlwaysUp = false;
  QLineEdit* _edit;
  QToolButton* _clear;
  MessageLine* _message;
  QHBoxLayout* _row;
};

// A password field: "lock_outline" icon, at most 20 characters, text hidden
// while `obscure`; an eye mark beside the clear mark flips it.
class PasswordInput final : public FormInput {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PasswordInput)

 public:
  static constexpr int kMaxLength = validators::kMaxPasswordLength;
  PasswordInput(const QString& label, bool onDark, QWidget* parent = nullptr);
  // A field of a change-password form: its label stays above it, also while
  // it is empty, so three empty fields still say which is which.
  static PasswordInput* labelledAbove(const QString& label, QWidget* parent = nullptr);

  bool obscure() const { return _obscure; }
  void setObscure(bool obscure);
  QToolButton* eyeButton() const { return _eye; }

 private:
  bool _obscure = true;
  QToolButton* _eye;
};

}  // namespace ovk
