#pragma once

// The pieces of the purchase choosers (the programme picker and the school's
// plan chooser): the pill pickers, the pill buttons and the page that puts
// the left panel beside the right one from 900 pixels wide, else above it.

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace ovk {

class SpinningRing;

// A rounded pill with a drop-down arrow: the hint while nothing is chosen
// (on two lines where one is too narrow), else the chosen item's name, cut
// with an ellipsis. Disabled, it stays shut. setHighlighted lights up the
// picker the user should fill in next (accent blue, white text; never while
// disabled).
// Items may carry a second text, drawn in grey after the name (a price), in
// the menu and on the closed picker alike.
class PickerDropdown final : public QComboBox {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PickerDropdown)

 public:
  static constexpr int kHeight = 46;
  static constexpr int kHintLines = 2;

  explicit PickerDropdown(const QString& hint, QWidget* parent = nullptr);

  // Replaces the items; `current` -1 shows the hint. Sends no `picked`.
  void setItems(const QStringList& names, int current, const QStringList& secondTexts = {});
  void setHint(const QString& hint);
  void setHighlighted(bool highlighted);
  // A small spinner after the hint.
  void setLoading(bool loading);
  bool isHighlighted() const { return _highlighted; }
  // The chosen item's second text, or empty.
  QString currentSecondText() const;

 Q_SIGNALS:
  // A pick of an item by the user.
  void picked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void restyle();

  bool _highlighted = false;
  SpinningRing* _spinner;
  QLabel* _arrow;
};

// A full-width rounded button in one colour, paler while disabled; an icon
// may follow the label.
class PillButton final : public QPushButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PillButton)

 public:
  PillButton(const QString& label, QRgb color, QRgb disabledColor, QWidget* parent = nullptr);
  void setTrailingIcon(const QString& icon);
};

// The chooser page: from `kSideBySideWidth` wide the left and right panels
// side by side (37 to 63), narrower the left one `stackedLeftHeight` high
// above the right one.
class ChooserPage final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ChooserPage)

 public:
  static constexpr int kSideBySideWidth = 900;

  ChooserPage(QWidget* left, QWidget* right, int stackedLeftHeight, QWidget* parent = nullptr);
  bool sideBySide() const { return _sideBySide; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void arrange(int width);

  QWidget* _left;
  QWidget* _right;
  int _stackedLeftHeight;
  QBoxLayout* _layout;
  bool _sideBySide = true;
};

}  // namespace ovk
