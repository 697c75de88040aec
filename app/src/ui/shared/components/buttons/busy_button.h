#pragma once

#include "ui/shared/components/loaders/spinning_ring.h"
#include "ui/shared/components/style/theme.h"

#include <QAbstractButton>
#include <QColor>

namespace ovk {

// The common body of ActionButton and OutlinedActionButton: a button that
// never greys out unless its look says so; while `loading` a spinning ring stands before the label
// (in place of its icon, when it has one), or alone in the label's place
// when `ringInPlace` is set, and presses are ignored while loading or
// disabled. Connect to `triggered` (not `clicked`): it fires only
// for presses that count.
class BusyButton : public QAbstractButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BusyButton)

 public:
  struct Look {
    QString label;
    int fontSize = theme::kActionButtonFontSize;
    QColor fill;     // transparent for the outlined one
    QColor content;  // label and ring
    QColor border;   // transparent for the filled one
    int borderWidth = 0;
    int height = theme::kActionButtonHeight;
    QString icon{};  // a named icon before the label, in `content`; empty for none
    int iconSize = 0;
    int ringInPlace = 0;        // above 0: the ring's size when it stands alone in place of the label
    qreal ringInPlaceLine = 0;  // the alone ring's line; 0: an eighth of its size, at least 2
    QFont::Weight weight = QFont::Normal;
    qreal radius = theme::kButtonRadius;
    int padding = 20;                                 // beside the label, each side, in the size hint
    QColor press = theme::color(theme::kWhitePress);  // laid over the fill while pressed
    // While disabled (and not loading) the fill and content in these, when
    // valid: a button that greys out. Invalid: it keeps its look.
    QColor disabledFill{};
    QColor disabledContent{};
  };

  explicit BusyButton(Look look, QWidget* parent = nullptr);

  void setLoading(bool loading);
  bool isLoading() const { return _loading; }
  // Disabled for presses only: the button keeps its normal look.
  void setPressDisabled(bool disabled) { _disabled = disabled; }
  bool isPressDisabled() const { return _disabled; }
  // Drawn faded, for a control that does nothing for a while beside one that
  // shows why (a dialog's Cancel while its import runs). Presses are the
  // press-disabled flag's concern.
  void setDimmed(bool dimmed);
  bool isDimmed() const { return _dimmed; }
  void setLabel(const QString& label);
  // A named icon of `size` before the label.
  void setLeadingIcon(const QString& icon, int size);
  // While loading, a ring of `size` alone in place of the label and icon.
  void setRingInPlace(int size);
  QString label() const { return _look.label; }
  const Look& look() const { return _look; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // A press that counts (not loading, not disabled).
  void triggered();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look _look;
  bool _loading = false;
  bool _disabled = false;
  bool _dimmed = false;
  RingTurn _turn{this};
};

// A filled button of `height` in `backgroundColor` with the label in
// `foregroundColor`.
class ActionButton final : public BusyButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ActionButton)

 public:
  ActionButton(const QString& label, QRgb backgroundColor, QRgb foregroundColor,
               int height = theme::kActionButtonHeight, int fontSize = theme::kActionButtonFontSize,
               QWidget* parent = nullptr);
};

// A BusyButton drawn as an outline only: a `borderWidth`-pixel frame in
// `borderColor`, with the label and the busy ring both in `textColor`.
class OutlinedActionButton final : public BusyButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(OutlinedActionButton)

 public:
  OutlinedActionButton(const QString& label, QRgb borderColor, int borderWidth, QRgb textColor,
                       int height = theme::kActionButtonHeight, int fontSize = theme::kActionButtonFontSize,
                       QWidget* parent = nullptr);
};

}  // namespace ovk
