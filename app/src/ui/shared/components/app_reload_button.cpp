#include "ui/shared/components/app_reload_button.h"

#include "ui/shared/components/style/theme.h"

namespace ovk {
namespace {

std::function<void(QWidget*)>& restartHandler() {
  static std::function<void(QWidget*)> handler;
  return handler;
}

}  // namespace

AppReloadButton::AppReloadButton(QColor color, std::function<void()> onPressed, int size,
                                 const QString& tooltip, QWidget* parent)
    : QToolButton(parent), _onPressed(std::move(onPressed)) {
  setIcon(theme::icon(QStringLiteral("refresh"), color, size));
  setIconSize(QSize(size, size));
  setToolTip(tooltip);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(theme::iconButtonSheet(6));
  connect(this, &QToolButton::clicked, this, [this] {
    if (_onPressed) {
      _onPressed();
    } else if (restartHandler()) {
      restartHandler()(this);
    }
  });
}

void AppReloadButton::setRestartHandler(std::function<void(QWidget*)> handler) {
  restartHandler() = std::move(handler);
}

}  // namespace ovk
