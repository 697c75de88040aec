/*
 * Wraps a combo box and a message line as one form field. The combo box holds the state: its
 * current index is the choice, with -1 for none, and each entry's data is its value. User picks
 * and choose() both end in the combo box's activated signal, whose handler notes the change for
 * the form before it announces the value. setItems() sends neither.
 */
#include "ui/shared/components/inputs/dropdown_input.h"

#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/style/window_shape.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ovk {

DropDownInput::DropDownInput(Options options, QList<QVariantMap> items, QWidget* parent)
    : FormField(parent), _options(std::move(options)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(2);
  _combo = new QComboBox(this);
  _combo->setObjectName(QStringLiteral("dropdown"));
  _combo->setFixedHeight(54);
  _combo->setFont(theme::font(theme::text::kFieldChoice));
  _combo->setPlaceholderText(_options.hint);
  _combo->setAccessibleName(_options.hint);
  if (!_options.prefixIcon.isEmpty()) {
    // The icon sits inside the combo box's left padding.
    auto* icon = new IconLabel(_options.prefixIcon, theme::color(theme::kWhite), 22, _combo);
    // Centred in the 54 pixel height, 16 from the top. The icon spans 12 to 34 across, clear of
    // the text, which the style sheet's left padding starts at 46.
    icon->move(12, (54 - 22) / 2);
    // Lets a click on the icon reach the combo box and open the menu.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  column->addWidget(_combo);
  _message = new MessageLine(this);
  _message->setFont(theme::font(theme::text::kFieldMessage));
  _message->setStyleSheet(theme::fieldMessageSheet(theme::kErrorOnDark));
  column->addWidget(_message);
  setItems(std::move(items));
  restyle();
  watchTaps(_combo);
  connect(_combo, &QComboBox::activated, this, [this](int) {
    noteUserChange();
    Q_EMIT chosen(chosenValue());
  });
}

void DropDownInput::restyle() {
  const QString border = theme::css(errorText() ? theme::kErrorOnDark : theme::kWhite);
  // arg() fills the lowest numbers first, so the calls must keep this order: %1 and %2, then %3,
  // then %4 and %5, although %5 stands first in the text.
  _combo->setStyleSheet(
      QStringLiteral(
          "QComboBox#dropdown { color: %5; background: %1; border: 1px solid %2; border-radius: %3px;"
          " padding-left: 46px; padding-right: 10px; }"
          "QComboBox#dropdown::drop-down { border: none; width: 30px; }"
          "QComboBox#dropdown QAbstractItemView { background: %1; color: %5; selection-background-color: "
          "%4; border: none; outline: none; }")
          .arg(theme::css(theme::kNavy), border)
          .arg(_options.borderRadius)
          .arg(theme::css(theme::kGreen), theme::css(theme::kWhite)));
  const QColor white = theme::color(theme::kWhite);
  QPalette palette = _combo->palette();
  palette.setColor(QPalette::PlaceholderText, white);
  palette.setColor(QPalette::ButtonText, white);
  palette.setColor(QPalette::Text, white);
  _combo->setPalette(palette);
}

void DropDownInput::setItems(QList<QVariantMap> items) {
  const QVariant previous = chosenValue();
  _combo->clear();
  for (const QVariantMap& item : items) {
    _combo->addItem(item.value(_options.labelKey).toString(), item.value(_options.valueKey));
  }
  // The old choice survives if its value is among the new entries, even at another position.
  // Otherwise the index is set to -1, which brings back the hint.
  const int index = previous.isValid() ? _combo->findData(previous) : -1;
  _combo->setCurrentIndex(index);
}

QVariant DropDownInput::chosenValue() const {
  return _combo->currentIndex() < 0 ? QVariant() : _combo->currentData();
}

QString DropDownInput::value() const {
  return chosenValue().isValid() ? chosenValue().toString() : QString();
}

bool DropDownInput::choose(const QVariant& value) {
  const int index = _combo->findData(value);
  if (index < 0) return false;
  _combo->setCurrentIndex(index);
  // setCurrentIndex() alone does not send activated, so it is sent by hand to run the same handler
  // as a user's pick.
  Q_EMIT _combo->activated(index);
  return true;
}

void DropDownInput::showError(const std::optional<QString>& message) {
  _message->setMessage(message.value_or(QString()));
  restyle();
}

}  // namespace ovk
