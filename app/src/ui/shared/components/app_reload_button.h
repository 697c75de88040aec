#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>

namespace ovk {

// A flat tool button showing the "refresh" icon in `color`, with `tooltip`
// ("Reload page" unless the caller passes another). A press runs
// `onPressed`, or, when none is given, restarts the application through the
// handler the root registered once with setRestartHandler (its restartApp).
class AppReloadButton final : public QToolButton {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AppReloadButton)

 public:
  explicit AppReloadButton(QColor color, std::function<void()> onPressed = {}, int size = 22,
                           const QString& tooltip = QStringLiteral("Reload page"), QWidget* parent = nullptr);

  // The root registers how to rebuild the application for a widget's context.
  static void setRestartHandler(std::function<void(QWidget*)> handler);

 private:
  std::function<void()> _onPressed;
};

}  // namespace ovk
