/*
 * Builds a phone entry from a country button and a bare line edit in a fixed-height box, with a
 * message label below, and paints the border and raised label itself. The chosen region is the
 * shared state: it sets the button's text and, with the typed number, the E.164 result. Typing and
 * a pick in the country sheet both report a user change, while setting the region from code does
 * not.
 */
#include "ui/shared/components/inputs/phone_input.h"

#include "core/platform/phone/phone_numbers.h"
#include "ui/shared/components/inputs/country_sheet.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ovk {
namespace {

constexpr int kLabelSize = 12;

}  // namespace

PhoneInput::PhoneInput(const QString& label, QWidget* parent) : FormField(parent), _label(label) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  // Half the label's height stays free above the box, so the raised label can straddle the border;
  // paintEvent adds the same 6 pixels to the box's top.
  column->setContentsMargins(0, kLabelSize / 2, 0, 0);
  column->setSpacing(2);
  auto* box = new QWidget(this);
  box->setFixedHeight(theme::kInputBoxHeight);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(8);
  _country = new QToolButton(box);
  _country->setObjectName(QStringLiteral("phoneCountry"));
  _country->setFont(theme::font(theme::text::kFieldText));
  _country->setCursor(Qt::PointingHandCursor);
  _country->setStyleSheet(theme::textToolButtonSheet(theme::kWhite));
  _country->setFocusPolicy(Qt::NoFocus);
  row->addWidget(_country);
  _edit = new QLineEdit(box);
  _edit->setFrame(false);
  _edit->setFont(theme::font(theme::text::kFieldText));
  _edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _edit->setAccessibleName(label);
  _edit->setMaxLength(20);
  _edit->setStyleSheet(theme::bareInputSheet(theme::kWhite));
  QPalette palette = _edit->palette();
  palette.setColor(QPalette::PlaceholderText, theme::color(theme::kWhiteHint));
  _edit->setPalette(palette);
  _edit->setPlaceholderText(label);
  row->addWidget(_edit, 1);
  column->addWidget(box);
  _message = new QLabel(this);
  _message->setTextFormat(Qt::PlainText);  // a server message may be shown here
  _message->setFont(theme::font(theme::text::kFieldMessage));
  _message->setStyleSheet(theme::fieldMessageSheet(theme::kErrorOnDark));
  _message->hide();
  column->addWidget(_message);

  // textEdited fires for typing only, so text set by the program is not reported; textChanged
  // fires for both, as the label must follow either.
  connect(_edit, &QLineEdit::textEdited, this, [this] { noteUserChange(); });
  connect(_edit, &QLineEdit::textChanged, this, [this] { update(); });
  connect(_country, &QToolButton::clicked, this, [this] { openCountrySheet(); });
  watchTaps(_edit);
  // Fills the button from the default region, so _country must exist by now.
  setRegion(_region);
}

void PhoneInput::setRegion(const QString& region) {
  const auto country = PhoneNumbers::country(region);
  // An unknown region leaves the former one in place, so the button and e164() keep agreeing.
  if (!country) return;
  _region = region;
  // The toolkit's text font has no flag glyphs; the region code stands in.
  _country->setText(country->region % QStringLiteral("  +") % QString::number(country->dialCode));
  _country->setToolTip(country->name);
}

QString PhoneInput::e164() const { return PhoneNumbers::toE164(_region, _edit->text()); }

CountrySheet* PhoneInput::openCountrySheet() {
  // The guarded pointer covers a pick that arrives after this field is deleted.
  return CountrySheet::open(this, [self = QPointer<PhoneInput>(this)](const PhoneCountry& country) {
    if (!self) return;
    self->setRegion(country.region);
    self->noteUserChange();
  });
}

void PhoneInput::showError(const std::optional<QString>& message) {
  _message->setText(message.value_or(QString()));
  _message->setVisible(message.has_value());
  // The border and label colours depend on errorText(), so they are painted again too.
  update();
}

void PhoneInput::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(1, kLabelSize / 2 + 1, width() - 2, theme::kInputBoxHeight - 2);
  const bool failed = errorText().has_value();
  QColor border = failed ? theme::color(theme::kErrorOnDark) : theme::color(theme::kWhite);
  if (!failed && !_edit->hasFocus()) border.setAlphaF(0.7);
  QPainterPath outline;
  outline.addRoundedRect(box, 5, 5);
  const bool floating = _edit->hasFocus() || !_edit->text().isEmpty();
  // The label shows either as the placeholder or raised, not in both places.
  _edit->setPlaceholderText(floating ? QString() : _label);
  QFont font = theme::textFont(kLabelSize);
  QRectF notch;
  if (floating) {
    // Spans y 0 to 14, so its middle, 7, falls on the border's top edge (6 + 1). A label 40 pixels
    // wide gets 48, four spare on each side.
    notch = QRectF(box.left() + 10, 0, QFontMetrics(font).horizontalAdvance(_label) + 8, kLabelSize + 2);
    QPainterPath cut;
    cut.addRect(notch);
    outline = outline.subtracted(cut);
  }
  painter.setPen(QPen(border, 1));
  painter.drawPath(outline);
  if (floating) {
    painter.setFont(font);
    painter.setPen(failed ? border : theme::color(theme::kWhite));
    painter.drawText(notch, Qt::AlignCenter, _label);
  }
}

}  // namespace ovk
