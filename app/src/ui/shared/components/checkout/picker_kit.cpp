/*
 * Draws the choosers' dropdown and pill button, and lays out the page that holds a left and a
 * right panel. The dropdown is a combo box whose look depends on three things: whether a row is
 * chosen, whether it is highlighted and whether it is enabled. Its setters and changeEvent pass
 * changes of these to restyle, which rebuilds the style sheet and the arrow, while paintEvent
 * draws the closed field. Menu rows and the closed field share one routine for a name with a
 * second text. The page switches between side by side and stacked as its width crosses a
 * threshold.
 */
#include "ui/shared/components/checkout/picker_kit.h"

#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace ovk {

namespace {

// An alpha of 222 out of 255 makes the black about 87 percent opaque.
constexpr QRgb kDarkText = theme::withAlpha(theme::kBlack, 222);
// setItems stores the second text under this role, and the delegate and currentSecondText read it
// back.
constexpr int kSecondTextRole = Qt::UserRole + 1;
constexpr int kSpinnerSize = 16;

// The name cut with an ellipsis at the left of `area`, then the second text
// in grey at its right: a menu row and the closed picker.
void paintTwoTexts(QPainter* painter, const QRect& area, const QFont& font, QRgb nameColor,
                   const QString& name, const QString& second) {
  const QFontMetrics metrics(font);
  // The second text is measured first and kept whole, with a gap of 12, and the name is cut to
  // what remains: in an area 200 wide, a second text of 60 leaves the name 128.
  const int secondWidth = second.isEmpty() ? 0 : metrics.horizontalAdvance(second) + 12;
  // The delegate is given the view's own painter, so the font and pen set here must not carry over
  // to the next row.
  painter->save();
  painter->setFont(font);
  painter->setPen(theme::color(nameColor));
  painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                    metrics.elidedText(name, Qt::ElideRight, area.width() - secondWidth));
  if (!second.isEmpty()) {
    painter->setPen(theme::color(theme::kBlackMedium));
    painter->drawText(area, Qt::AlignVCenter | Qt::AlignRight, second);
  }
  painter->restore();
}

class TwoTextDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    // The row's background only; the texts are drawn below.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, option.widget);
    paintTwoTexts(painter, option.rect.adjusted(14, 0, -14, 0), option.font, kDarkText,
                  index.data(Qt::DisplayRole).toString(), index.data(kSecondTextRole).toString());
  }

  // Each row is 40 high whatever the font; the width is left to the base class.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 40};
  }
};

}  // namespace

PickerDropdown::PickerDropdown(const QString& hint, QWidget* parent)
    : QComboBox(parent),
      _spinner(new SpinningRing(theme::color(theme::kNavy), kSpinnerSize, 2, this)),
      _arrow(new QLabel(this)) {
  _arrow->setFixedSize(24, 24);
  // The arrow is a label lying over the combo box; without this it would swallow the presses meant
  // to open the menu.
  _arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFont(theme::font(theme::text::kList));
  setCursor(Qt::PointingHandCursor);
  setPlaceholderText(hint);
  setProperty("elidesText", true);  // paintEvent cuts the text with an ellipsis
  setProperty("hintLines", kHintLines);
  setItemDelegate(new TwoTextDelegate(this));
  view()->setFont(theme::font(theme::text::kList));
  _spinner->setMargin(0.5);
  _spinner->hide();
  // `activated` comes only from a user's choice, also when the current row is chosen again, so
  // rows set by code are not reported as picks.
  connect(this, &QComboBox::activated, this, &PickerDropdown::picked);
  restyle();
}

// Replaces all rows without emitting signals. `secondTexts` may be shorter than `names`: with
// three names and two second texts, the third row shows its name alone.
void PickerDropdown::setItems(const QStringList& names, int current, const QStringList& secondTexts) {
  const QSignalBlocker blocker(this);
  clear();
  for (int i = 0; i < names.size(); ++i) {
    addItem(names[i]);
    if (i < secondTexts.size()) setItemData(i, secondTexts[i], kSecondTextRole);
  }
  // Set after the rows are in, because adding to an empty box can select the first row by itself;
  // -1 leaves none chosen. The restyle follows since the text colour depends on whether a row is
  // chosen.
  setCurrentIndex(current);
  restyle();
}

void PickerDropdown::setHint(const QString& hint) { setPlaceholderText(hint); }

QString PickerDropdown::currentSecondText() const {
  return currentIndex() < 0 ? QString() : itemData(currentIndex(), kSecondTextRole).toString();
}

void PickerDropdown::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  if (currentIndex() < 0) option.currentText = placeholderText();
  const QString name = option.currentText;
  // The frame is drawn without text; one of the two branches below then writes it into the edit
  // field.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const QString second = currentSecondText();
  if (second.isEmpty()) {
    // The hint or the name, cut with an ellipsis in a narrow panel; the hint,
    // the app's own words, first takes a second line.
    option.currentText =
        ElidedLabel::fitted(name, font(), field.width(), currentIndex() < 0 ? kHintLines : 1);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    return;
  }
  // The chosen item as its menu row shows it: the name, then the second text.
  const bool lit = _highlighted && isEnabled();
  // This text is not drawn by the style, so the sheet's colour does not reach it, and the colour
  // is picked here by the same rule as in restyle.
  paintTwoTexts(&painter, field, font(), lit ? theme::kWhite : kDarkText, name, second);
}

void PickerDropdown::setHighlighted(bool highlighted) {
  if (_highlighted == highlighted) return;
  _highlighted = highlighted;
  restyle();
}

void PickerDropdown::setLoading(bool loading) { _spinner->setVisible(loading); }

void PickerDropdown::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  // Both overlays are placed from the right edge. At a width of 300 the spinner covers 240 to 256
  // and the arrow 260 to 284, so they never overlap.
  _spinner->move(width() - 44 - kSpinnerSize, (height() - kSpinnerSize) / 2);
  _arrow->move(width() - 16 - _arrow->width(), (height() - _arrow->height()) / 2);
}

void PickerDropdown::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  // Reacts to this event alone: restyle sets the style sheet, which itself sends a style change
  // here, and answering that too would loop. Disabling a parent also arrives as this event.
  if (event->type() == QEvent::EnabledChange) restyle();
}

void PickerDropdown::restyle() {
  const bool lit = _highlighted && isEnabled();
  // Disabled wins over highlighted: a highlighted picker whose list is loading turns grey, and
  // takes the accent again once enabled.
  const QRgb fill = lit ? theme::kPickerAccent : isEnabled() ? theme::kWhite : theme::kPanelGrey;
  const QRgb text = lit ? theme::kWhite : kDarkText;
  const QRgb hint = lit ? theme::kWhiteHint : theme::kBlackMedium;
  _arrow->setPixmap(
      theme::iconPixmap(QStringLiteral("arrow_drop_down"), theme::color(isEnabled() ? text : hint), 24));
  // The chained calls fill the lowest markers left, so their order must follow the numbers: three
  // colours, then the radius as %4, then the menu's three colours.
  setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                               "border-radius: %4px; padding: 0 18px; }"
                               "QComboBox::drop-down { border: none; width: 36px; }"
                               "QComboBox QAbstractItemView { background: %5; color: %6; "
                               "selection-background-color: %7; outline: 0; }")
                    .arg(theme::css(fill), theme::css(currentIndex() < 0 ? hint : text),
                         theme::css(lit ? theme::kPickerAccent : theme::kCardBorder))
                    .arg(kHeight / 2)
                    .arg(theme::css(theme::kWhite), theme::css(kDarkText), theme::css(theme::kPaleBlue)));
}

PillButton::PillButton(const QString& label, QRgb color, QRgb disabledColor, QWidget* parent)
    : QPushButton(label, parent) {
  setFixedHeight(44);
  setCursor(Qt::PointingHandCursor);
  setFont(theme::font({15, QFont::DemiBold}));
  setLayoutDirection(Qt::RightToLeft);  // an icon follows the label
  // The radius of 22 is half the fixed height of 44, which gives the round ends; the two have to
  // change together.
  setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 22px; "
                               "padding: 0 24px; }"
                               "QPushButton:disabled { background: %2; color: %3; }")
                    .arg(theme::css(color), theme::css(disabledColor), theme::css(theme::kWhite)));
}

void PillButton::setTrailingIcon(const QString& icon) {
  setIcon(theme::icon(icon, theme::color(theme::kWhite), 18));
  setIconSize(QSize(18, 18));
}

ChooserPage::ChooserPage(QWidget* left, QWidget* right, int stackedLeftHeight, QWidget* parent)
    : QWidget(parent), _left(left), _right(right), _stackedLeftHeight(stackedLeftHeight) {
  _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  _left->setParent(this);
  _right->setParent(this);
  // The stretch factors share the width: at 1000 pixels the left panel gets 370 and the right 630.
  _layout->addWidget(_left, 37);
  _layout->addWidget(_right, 63);
  // The shares hold whatever the panels' contents ask for, so a 900 window
  // is not pushed wider by a long picker hint.
  for (QWidget* panel : {_left, _right}) {
    QSizePolicy policy = panel->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    panel->setSizePolicy(policy);
  }
}

void ChooserPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width());
}

void ChooserPage::arrange(int width) {
  const bool sideBySide = width >= kSideBySideWidth;
  // Nothing is touched while the mode stays the same, so a drag of the window edge rearranges the
  // page only when it crosses the threshold.
  if (sideBySide == _sideBySide) return;
  _sideBySide = sideBySide;
  if (sideBySide) {
    _layout->setDirection(QBoxLayout::LeftToRight);
    // Undoes setFixedHeight, which sets both limits; if either stayed, the left panel would keep
    // its stacked height constraint beside the right one.
    _left->setMinimumHeight(0);
    _left->setMaximumHeight(QWIDGETSIZE_MAX);
    _layout->setStretch(0, 37);
    _layout->setStretch(1, 63);
  } else {
    _layout->setDirection(QBoxLayout::TopToBottom);
    _left->setFixedHeight(_stackedLeftHeight);
    // Stacked, the left panel keeps its fixed height and the right takes the rest: with 300 fixed
    // on a page 900 high, the right gets 600.
    _layout->setStretch(0, 0);
    _layout->setStretch(1, 1);
  }
}

// The navy ground shows through wherever a panel paints no background of its own.
void ChooserPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::color(theme::kNavy));
}

}  // namespace ovk
