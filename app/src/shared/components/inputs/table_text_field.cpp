/*
 * Stacks a frameless line edit over a small error label and reports typing to the form field base.
 */
#include "shared/components/inputs/table_text_field.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shared/components/style/theme.h"

namespace ovk {

TableTextField::TableTextField(const QString& hint, bool obscureText, int maxLength, QWidget* parent)
    : FormField(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 5, 0, 5);
  column->setSpacing(2);
  _edit = new QLineEdit(this);
  _edit->setFrame(false);
  _edit->setPlaceholderText(hint);
  _edit->setMaxLength(maxLength);
  _edit->setEchoMode(obscureText ? QLineEdit::Password : QLineEdit::Normal);
  _edit->setFont(theme::textFont(14));
  _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  column->addWidget(_edit);
  _message = new QLabel(this);
  _message->setFont(theme::textFont(11));
  _message->setWordWrap(true);
  _message->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kErrorOnLight)));
  // A hidden widget takes no room in the layout, so the field grows only while a message shows.
  _message->hide();
  column->addWidget(_message);
  // textEdited, unlike textChanged, stays silent when code sets the text, so only the user's
  // typing counts as a change.
  connect(_edit, &QLineEdit::textEdited, this, [this] { noteUserChange(); });
  watchTaps(_edit);
}

void TableTextField::showError(const std::optional<QString>& message) {
  // An empty string still shows the label; only nullopt hides it.
  _message->setText(message.value_or(QString()));
  _message->setVisible(message.has_value());
}

}  // namespace ovk
