/*
 * Builds the bar across the top of the lesson player in one pass through the constructor. The
 * widgets go into a horizontal row from left to right, and the title takes the spare width, which
 * pushes the buttons after it to the right edge. Nothing here is refreshed later: the title is put
 * together once from the profile card. Back talks to the router itself, while reload and Home run
 * the callbacks the caller passed in.
 */
#include "ui/student/screens/player/components/player_header.h"

#include "core/student/flows/lesson_player_flow.h"
#include "ui/shared/components/app_reload_button.h"
#include "ui/shared/components/page_parts.h"
#include "ui/student/screens/player/components/player_widgets.h"
#include "ui/student/shared/components/account_menu_button.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ovk::student {

PlayerHeader::PlayerHeader(const StudentContext& context, const ProfileCard& card,
                           std::function<void()> onHome, std::function<void()> onReload, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("player-header"));
  setFixedHeight(kHeight);
  setStyleSheet(theme::panelSheet(objectName(), theme::kNavy, 0));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(10);
  // The brand image on a white rounded tile.
  row->addWidget(new LogoBadge(40, 30, 8, this));
  // Held weakly, so a click after the router is gone does nothing instead of reaching a deleted
  // object.
  const QPointer<router::Router> router = context.router;
  _back = iconButton(
      QStringLiteral("menu"), theme::kWhite, 26, QStringLiteral("Back"),
      [router] {
        if (!router) return;
        if (router->canPop())
          router->pop();
        else
          router->go(QStringLiteral("/"));
      },
      this);
  row->addWidget(_back);
  _title = elidedLabel({17, QFont::DemiBold}, theme::kWhite, this);
  _title->setObjectName(QStringLiteral("player-title"));
  _title->setFullText(programLabel(card) + QStringLiteral(" | ") + card.profile.name);
  row->addWidget(_title, 1);
  row->addWidget(new AppReloadButton(theme::color(theme::kWhite), std::move(onReload), 22,
                                     QStringLiteral("Reload page"), this));
  _home = new QToolButton(this);
  _home->setObjectName(QStringLiteral("home-link"));
  _home->setText(QStringLiteral("Home"));
  _home->setIcon(theme::icon(QStringLiteral("home"), theme::color(theme::kWhite), 20));
  _home->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  _home->setFont(theme::font(theme::text::kButton));
  _home->setStyleSheet(theme::textToolButtonSheet(theme::kWhite));
  _home->setCursor(Qt::PointingHandCursor);
  // Called without a check, so the caller must pass a callback that is not empty; calling an empty
  // std::function throws.
  connect(_home, &QToolButton::clicked, this, [onHome = std::move(onHome)] { onHome(); });
  row->addWidget(_home);
  row->addWidget(new AccountMenuButton(context, card, theme::color(theme::kWhite), 30, this));
}

// Gives the whole text, also while the bar is too narrow and shows it cut.
QString PlayerHeader::title() const { return _title->fullText(); }

}  // namespace ovk::student
