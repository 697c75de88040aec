#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>

namespace ovk {

// An icon button with the "refresh" icon and the tooltip "Reload page". A
// press runs `onPressed`, or, when none is given, the application's restart
// (the root's restartApp, registered once with setRestartHandler).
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
