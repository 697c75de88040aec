#pragma once

#include "core/errors/custom_snack_bar_type.h"
#include "core/errors/error_model.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class QToolButton;

namespace ovk {

// The body of every feedback snack bar: a rounded card in the type's colour
// with the type's icon, a title with a close mark, and a message.
class CustomSnackBarContent final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CustomSnackBarContent)

 public:
  CustomSnackBarContent(const QString& title, const QString& message, const CustomSnackBarType& type,
                        QWidget* parent = nullptr);

  QString title() const { return _title; }
  QString message() const { return _message; }
  const CustomSnackBarType& type() const { return _type; }
  QToolButton* closeButton() const { return _close; }

  // Sizes fonts and icon by the window's size (called by the host).
  void fitTo(const QSize& window);

 Q_SIGNALS:
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _title;
  QString _message;
  CustomSnackBarType _type;
  QLabel* _titleLabel;
  QLabel* _messageLabel;
  QLabel* _icon;
  QToolButton* _close;
};

// The plain snack bar: one line of white text on dark grey across the foot
// of the window, cut with an ellipsis when it is too long; no title, icon or
// close mark.
class PlainSnackBarContent final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PlainSnackBarContent)

 public:
  static constexpr int kHeight = 48;

  explicit PlainSnackBarContent(const QString& message, QWidget* parent = nullptr);

  QString message() const { return _message; }
  // The text as drawn (elided to the width).
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _message;
};

// The one snack-bar host of a top-level window: shows a floating
// CustomSnackBarContent over the window's lower middle, or a plain one-line
// snack bar across its foot, for a duration. A new snack bar of either kind
// replaces the one shown at once. The floating card stands above what a page
// declares with keepClearOf wherever the two would meet, as long as both show.
class SnackBar final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SnackBar)

 public:
  static constexpr std::chrono::seconds kDefaultDuration{4};

  // The host of `anyWidget`'s window (made on first use).
  static SnackBar* of(QWidget* anyWidget);

  // Shows a snack bar in `anyWidget`'s window.
  static void show(QWidget* anyWidget, const QString& title, const QString& message,
                   const CustomSnackBarType& type, std::chrono::seconds duration = kDefaultDuration);
  // Shows a model: its title, message, type (danger when absent) and
  // duration (`defaultDuration` when absent).
  static void showError(QWidget* anyWidget, const ErrorModel& model,
                        std::chrono::seconds defaultDuration = kDefaultDuration);
  // Shows the plain one-line snack bar with `message`.
  static void showPlain(QWidget* anyWidget, const QString& message,
                        std::chrono::seconds duration = kDefaultDuration);
  // Hides the current snack bar of the window at once.
  static void hideCurrent(QWidget* anyWidget);
  // Keeps the floating card of `widget`'s window off `widget` (a bar of
  // controls at a page's foot), in whatever window it shows and wherever it
  // moves or scrolls to.
  static void keepClearOf(QWidget* widget);
  // Places the card of `anyWidget`'s window again, when one shows: what it
  // keeps off has moved.
  static void placeAgain(QWidget* anyWidget);

  // The card shown now, or nullptr (also while a plain one is shown).
  CustomSnackBarContent* current() const { return qobject_cast<CustomSnackBarContent*>(_current.data()); }
  // The plain snack bar shown now, or nullptr.
  PlainSnackBarContent* currentPlain() const { return qobject_cast<PlainSnackBarContent*>(_current.data()); }
  // How long the current one stays.
  std::chrono::milliseconds currentDuration() const { return std::chrono::milliseconds(_timer.interval()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit SnackBar(QWidget* window);
  void present(QWidget* content, std::chrono::seconds duration);
  void dismiss();
  void place();

  QPointer<QWidget> _current;
  QTimer _timer;
};

}  // namespace ovk
