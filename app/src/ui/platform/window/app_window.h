#pragma once

#include <QColor>
#include <QMainWindow>
#include <QSize>

namespace ovk {

// The application's one top-level window.
class AppWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize kMinimumSize{900, 584};
  static inline const QColor kBackground = QColor::fromRgba(0xFF707070);

  explicit AppWindow(QWidget* parent = nullptr);

  // Makes the window ready on the next event-loop turn, without waiting:
  // leaves full-screen, maximised and minimised state, sets the minimum
  // size, background and title, then shows it and gives it the focus.
  void showWhenReady();
  // Out of the minimised state, in front and focused (a second start asked).
  void bringToFront();

 Q_SIGNALS:
  void ready();

 private:
  void becomeReady();
};

}  // namespace ovk
