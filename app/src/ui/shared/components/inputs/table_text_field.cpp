#include "ui/shared/components/inputs/table_text_field.h"

#include "ui/shared/components/style/theme.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

namespace ovk {

namespace {
// A frameless line edit's own margins (2 px a side) and its cursor.
constexpr int kHintRoom = 6;
}  // namespace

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
  _edit->setFont(theme::font(theme::text::kBody));
  _edit->setStyleSheet(theme::bareInputSheet());
  // The hint shows whole: a table too narrow for its hints scrolls instead.
  _edit->setMinimumWidth(QFontMetrics(_edit->font()).horizontalAdvance(hint) + kHintRoom);
  column->addWidget(_edit);
  _message = new QLabel(this);
  _message->setTextFormat(Qt::PlainText);  // a server message may be shown here
  _message->setFont(theme::font(theme::text::kFieldNote));
  _message->setWordWrap(true);
  _message->setStyleSheet(theme::textSheet(theme::kErrorOnLight));
  _message->hide();
  column->addWidget(_message);
  connect(_edit, &QLineEdit::textEdited, this, [this] { noteUserChange(); });
  watchTaps(_edit);
}

void TableTextField::showError(const std::optional<QString>& message) {
  _message->setText(message.value_or(QString()));
  _message->setVisible(message.has_value());
}

}  // namespace ovk
