/*
 * Builds a page with an icon, two texts and a sign-out button in a centred column on the tiled
 * ground. The click handler calls the `logout` function given to the constructor.
 */
#include "ui/student/legacy/contact_admin.h"

#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/tiled_background.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk::student::legacy {

ContactAdmin::ContactAdmin(std::function<QCoro::Task<bool>()> logout, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("contact-admin"));
  // The page's own ground shows below the tiled part.
  QPalette white = palette();
  white.setColor(QPalette::Window, theme::color(theme::kWhite));
  setPalette(white);
  // As a child, a plain widget does not paint its own background unless this is set, and the white
  // palette would have no effect.
  setAutoFillBackground(true);
  // Created without a parent; adding it to the page's layout at the end makes the page its owner.
  // The widgets put in `column` become children of the ground in the same way.
  auto* ground = new TiledBackground;
  auto* column = new QVBoxLayout(ground);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(8);
  column->addWidget(new IconLabel(QStringLiteral("report"), theme::color(theme::kAmber), 96), 0,
                    Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Forbidden error"));
  title->setFont(theme::textFont(30, QFont::Bold));
  title->setStyleSheet(theme::textSheet(theme::kAmber));
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* text = new QLabel(QStringLiteral("Please contact school admin to help you solve this problem."));
  text->setFont(theme::font(theme::text::kLead));
  text->setStyleSheet(theme::textSheet(theme::kAmber));
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  _login = new QPushButton(theme::icon(QStringLiteral("logout"), theme::color(theme::kWhite), 18),
                           QStringLiteral("Go to Login"));
  _login->setObjectName(QStringLiteral("go-to-login"));
  _login->setFixedSize(140, 40);
  _login->setFont(theme::font(theme::text::kButton));
  _login->setCursor(Qt::PointingHandCursor);
  _login->setStyleSheet(theme::filledButtonSheet(theme::kNavy, theme::kWhite, QStringLiteral("0 8px")));
  column->addWidget(_login, 0, Qt::AlignHCenter);
  // The handler keeps its own copy of `logout`, which therefore outlives the constructor's
  // argument. With an empty function a click does nothing.
  connect(_login, &QPushButton::clicked, this, [logout] {
    // Runs on: the root router shows the sign-in pages once the session is gone.
    if (logout) logout();
  });

  auto* layout = new QVBoxLayout(this);
  // Leaves the bottom 60 pixels to the page's white: in a page 700 high the tiled ground takes the
  // upper 640.
  layout->setContentsMargins(0, 0, 0, 60);
  layout->addWidget(ground);
}

}  // namespace ovk::student::legacy
