/*
 * Draws a text field whose label sits inside as the placeholder while the field is empty and
 * unfocused, and moves up onto the outline otherwise. The line edit has no frame: the outline and
 * the raised label are painted by FormInput itself, so changes of focus, text or error must end in
 * update(). refreshLabel() covers the first two and showError() the last. PasswordInput adds a
 * button that toggles the echo mode.
 */
#include "ui/shared/components/inputs/form_input.h"

#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/style/window_shape.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ovk {
namespace {

constexpr int kFloatingLabelSize = theme::text::kFieldLabel.pixelSize;
constexpr int kRestingRadius = theme::kCardRadius;
constexpr int kIconSize = 22;
constexpr int kMessageGap = 2;  // between the box and its message

}  // namespace

FormInput::FormInput(Options options, QWidget* parent) : FormField(parent), _options(std::move(options)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  // Half a label's height stays free above the box, so that the raised label can straddle its top
  // edge. boxRect() relies on the same offset.
  column->setContentsMargins(0, kFloatingLabelSize / 2, 0, 0);
  column->setSpacing(kMessageGap);

  auto* box = new QWidget(this);
  box->setFixedHeight(theme::kInputBoxHeight);
  box->setAttribute(Qt::WA_TranslucentBackground);
  _row = new QHBoxLayout(box);
  _row->setContentsMargins(12, 0, 8, 0);
  _row->setSpacing(10);
  if (!_options.prefixIcon.isEmpty())
    _row->addWidget(new IconLabel(_options.prefixIcon, contentColor(), kIconSize, box));

  _edit = new QLineEdit(box);
  _edit->setFrame(false);
  _edit->setMaxLength(_options.maxLength);
  _edit->setEchoMode(_options.echo);
  _edit->setInputMethodHints(_options.inputHints);
  _edit->setFont(theme::font(theme::text::kFieldText));
  _edit->setAccessibleName(_options.label);
  QColor placeholder = contentColor();
  placeholder.setAlphaF(0.75);
  QPalette palette = _edit->palette();
  palette.setColor(QPalette::PlaceholderText, placeholder);
  palette.setColor(QPalette::Text, contentColor());
  _edit->setPalette(palette);
  _edit->setStyleSheet(theme::bareInputSheet(contentColor().rgba()));
  _row->addWidget(_edit, 1);
  // Must come after the line edit is created and added: addTrailingButton() takes its parent from
  // it and appends to the row, so call order is the order on screen.
  _clear = addTrailingButton(QStringLiteral("clear"));
  _clear->setToolTip(QStringLiteral("Clear"));
  connect(_clear, &QToolButton::clicked, this, [this] {
    _edit->clear();
    // clear() sends textChanged but not textEdited, so the user's change has to be noted here.
    noteUserChange();
  });
  column->addWidget(box);

  _message = new MessageLine(this);
  _message->setFont(theme::font(theme::text::kFieldMessage));
  _message->setStyleSheet(
      theme::fieldMessageSheet(_options.onDark ? theme::kErrorOnDark : theme::kErrorOnLight));
  column->addWidget(_message);

  connect(_edit, &QLineEdit::textEdited, this, [this] { noteUserChange(); });
  // textChanged also covers text set by code, which must raise the label too, but does not count
  // as a change by the user.
  connect(_edit, &QLineEdit::textChanged, this, [this] { refreshLabel(); });
  _edit->installEventFilter(this);
  watchTaps(_edit);
  refreshLabel();
}

QColor FormInput::contentColor() const {
  return theme::color(_options.onDark ? theme::kWhite : theme::kNavy);
}

QToolButton* FormInput::addTrailingButton(const QString& icon) {
  auto* button = new QToolButton(_edit->parentWidget());
  button->setIcon(theme::icon(icon, contentColor(), kIconSize));
  button->setIconSize(QSize(kIconSize, kIconSize));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // A click on the button leaves the focus in the line edit, so the label does not drop and typing
  // can go on.
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(theme::iconButtonSheet());
  _row->addWidget(button);
  return button;
}

int FormInput::messageRoom() const { return kMessageGap + _message->minimumHeight(); }

void FormInput::showError(const std::optional<QString>& message) {
  _message->setMessage(message.value_or(QString()));
  update();
}

QRect FormInput::boxRect() const {
  // One pixel smaller than the box on each side, which leaves room for the outer half of the 2
  // pixel pen used with focus.
  return QRect(1, kFloatingLabelSize / 2 + 1, width() - 2, theme::kInputBoxHeight - 2);
}

void FormInput::setLabelAlwaysUp(bool up) {
  _labelAlwaysUp = up;
  refreshLabel();
}

bool FormInput::labelIsUp() const { return _labelAlwaysUp || _edit->hasFocus() || !_edit->text().isEmpty(); }

void FormInput::refreshLabel() {
  // Empty and unfocused: the label stands inside as the placeholder; once it
  // is on the outline the hint takes its place.
  _edit->setPlaceholderText(labelIsUp() ? _options.hint : _options.label);
  update();
}

bool FormInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    refreshLabel();
  return FormField::eventFilter(watched, event);
}

void FormInput::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool focused = _edit->hasFocus();
  const bool failed = errorText().has_value();
  // An error outranks focus in the colour, but both use the configured radius. At rest the outline
  // is thinner, partly transparent and has the resting radius.
  const int radius = focused || failed ? _options.borderRadius : kRestingRadius;
  QColor border =
      failed ? theme::color(_options.onDark ? theme::kErrorOnDark : theme::kErrorOnLight) : contentColor();
  if (!failed && !focused) border.setAlphaF(0.7);
  const bool floating = labelIsUp();

  QPainterPath outline;
  outline.addRoundedRect(QRectF(boxRect()), radius, radius);
  QFont labelFont = theme::font(theme::text::kFieldLabel);
  QRectF notch;
  if (floating && !_options.label.isEmpty()) {
    const int w = QFontMetrics(labelFont).horizontalAdvance(_options.label);
    // The 8 extra pixels leave 4 on either side of the centred label: a 60 pixel wide label gives
    // a notch from 11 to 79, with the text from 15 to 75. Vertically its middle falls on the box's
    // top edge: for a 12 pixel label it runs from 0 to 14 and the edge lies at 7.
    notch = QRectF(boxRect().left() + 10, 0, w + 8, kFloatingLabelSize + 2);
    QPainterPath cut;
    cut.addRect(notch);
    outline = outline.subtracted(cut);
  }
  painter.setPen(QPen(border, focused ? 2 : 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  // The notch stays null when the label rests inside as the placeholder or is empty, so nothing is
  // painted then.
  if (!notch.isNull()) {
    painter.setFont(labelFont);
    painter.setPen(failed ? border : contentColor());
    painter.drawText(notch, Qt::AlignCenter, _options.label);
  }
}

PasswordInput::PasswordInput(const QString& label, bool onDark, QWidget* parent)
    : FormInput({label, QStringLiteral("lock_outline"), onDark, 5, kMaxLength, QLineEdit::Password}, parent) {
  _eye = addTrailingButton(QStringLiteral("visibility_outlined"));
  _eye->setToolTip(QStringLiteral("Show password"));
  connect(_eye, &QToolButton::clicked, this, [this] { setObscure(!_obscure); });
}

PasswordInput* PasswordInput::labelledAbove(const QString& label, QWidget* parent) {
  auto* field = new PasswordInput(label, false, parent);
  // Keeps the label off the placeholder even while the field is empty and unfocused.
  field->setLabelAlwaysUp(true);
  return field;
}

void PasswordInput::setObscure(bool obscure) {
  _obscure = obscure;
  lineEdit()->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
  // Icon and tooltip name what the next click will do, not the present state: while the text is
  // obscured they offer to show it.
  _eye->setIcon(
      theme::icon(obscure ? QStringLiteral("visibility_outlined") : QStringLiteral("visibility_off_outlined"),
                  contentColor(), 22));
  _eye->setToolTip(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

}  // namespace ovk
