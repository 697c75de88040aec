#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTimer>

namespace ovk {

// The common body of ActionButton and OutlinedActionButton: a button that
// never greys out; while `loading` a spinning ring stands before the label,
// and presses are ignored while loading or disabled. Connect to `triggered`
// (not `clicked`): it fires only for presses that count.
class BusyButton : public QAbstractButton {
  Q_OBJECT

 public:
  struct Look {
    QString label;
    int fontSize = 20;
    QColor fill;          // transparent for the outlined one
    QColor content;       // label and ring
    QColor border;        // transparent for the filled one
    int borderWidth = 0;
    int height = 50;
  };

  explicit BusyButton(Look look, QWidget* parent = nullptr);

  void setLoading(bool loading);
  bool isLoading() const { return _loading; }
  // Disabled for presses only: the button keeps its normal look.
  void setPressDisabled(bool disabled) { _disabled = disabled; }
  bool isPressDisabled() const { return _disabled; }
  void setLabel(const QString& label);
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
  int _angle = 0;
  QTimer _spin;
};

// A filled button of `height` in `backgroundColor` with the label in
// `foregroundColor`.
class ActionButton : public BusyButton {
  Q_OBJECT

 public:
  ActionButton(const QString& label, QRgb backgroundColor, QRgb foregroundColor, int height = 50, int fontSize = 20,
               QWidget* parent = nullptr);
};

// An outlined button: a border of `borderWidth` in `borderColor`, label and
// ring in `textColor`.
class OutlinedActionButton : public BusyButton {
  Q_OBJECT

 public:
  OutlinedActionButton(const QString& label, QRgb borderColor, int borderWidth, QRgb textColor, int height = 50,
                       int fontSize = 20, QWidget* parent = nullptr);
};

}  // namespace ovk
