/*
 * Lays out the admin bar and keeps its back arrow and day count in step with the session and the
 * router. Signals from either go to scheduleSync(), which joins them into one sync() on a later
 * event-loop turn, and sync() reads both afresh. Menu choices come back to onMenuChoice() as
 * strings that must match those in menuItems().
 */
#include "ui/admin/components/app_bar/app_bar.h"

#include "core/platform/clock/clock.h"
#include "core/providers/auth_provider.h"
#include "core/session/sign_out.h"
#include "core/shared/helpers/days_to_go.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace ovk::admin {

// The context parameter is moved from here, so the body must use _context.
AdminAppBarFrame::AdminAppBarFrame(QWidget* title, AdminContext context, QWidget* parent)
    : QFrame(parent), _context(std::move(context)), _daysColor(theme::color(theme::kNavy)) {
  setObjectName(QStringLiteral("admin-app-bar"));
  setAttribute(Qt::WA_StyledBackground);
  // The sheet is built with the object name, so the name has to be set first.
  setStyleSheet(theme::panelSheet(objectName(), theme::kPanelGrey, 0));
  setFixedHeight(kHeight);

  _back = new QToolButton;
  _back->setObjectName(QStringLiteral("admin-bar-back"));
  _back->setIcon(theme::icon(QStringLiteral("arrow_back"), theme::color(theme::kNavy), 24));
  _back->setAutoRaise(true);
  _back->setStyleSheet(theme::iconButtonSheet(4));
  connect(_back, &QToolButton::clicked, this, [this] {
    // Asked again at the click, since the arrow's visibility can lag one turn behind the router.
    if (_context.router && _context.router->canPop()) _context.router->pop();
  });

  _days = new QLabel;
  _days->setObjectName(QStringLiteral("admin-bar-days"));
  _days->setFont(theme::font(theme::text::kLead));
  _days->setAlignment(Qt::AlignCenter);

  AccountDropdown::Look look;
  look.color = theme::color(theme::kNavy);
  look.iconSize = 40;
  look.fontSize = 18;
  look.fontWeight = 300;
  look.backgroundColor = theme::color(theme::kAdminBarGrey);
  look.offsetY = 61;
  _dropdown = new AccountDropdown(
      menuItems(), [this](const QVariant& v) { onMenuChoice(v); }, look);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 0, 0);
  row->addWidget(_back);
  row->addWidget(title);
  // The only stretched item: the days are centred in the width the others leave, not in the whole
  // bar.
  row->addWidget(_days, 1);
  row->addSpacing(10);
  row->addWidget(_dropdown);
  row->addSpacing(30);

  if (_context.auth) connect(_context.auth, &Notifier::changed, this, &AdminAppBarFrame::scheduleSync);
  if (_context.router)
    connect(_context.router, &router::Router::changed, this, &AdminAppBarFrame::scheduleSync);
  // Fills the bar at once; the signals above only report later changes.
  sync();
}

// Besides making the text it can change _daysColor. With 12 days it gives "12 Days to Go" and
// leaves the colour alone; with 5 it also sets red, and no later call sets navy again.
QString AdminAppBarFrame::subDaysText() {
  const std::optional<User> user = _context.auth ? _context.auth->user() : std::nullopt;
  const int days = daysToGo(schoolExpiry(user), Clock::current());
  if (days <= 5) _daysColor = theme::color(theme::kRed);
  return QString::number(days) + QStringLiteral(" Days to Go");
}

QList<QVariantMap> AdminAppBarFrame::menuItems() const {
  const auto item = &AccountDropdown::entry;
  return {item(QStringLiteral("Account Details"), true, QStringLiteral("account")),
          item(QStringLiteral("Logout"), true, QStringLiteral("logout")), AccountDropdown::versionEntry()};
}

// A value other than these two is ignored.
void AdminAppBarFrame::onMenuChoice(const QVariant& value) {
  const QString choice = value.toString();
  if (choice == QStringLiteral("logout")) {
    // The signed-out state makes the root router show the sign-in pages and
    // remove this app; going to "/" here would only find no admin page.
    signOutThen(_context.auth);
  } else if (choice == QStringLiteral("account")) {
    if (_context.router) _context.router->pushNamed(QStringLiteral("accountDetails"));
  }
}

// Three signals in one turn start one timer and so one sync(). The timer is bound to this and does
// not fire once the bar is gone.
void AdminAppBarFrame::scheduleSync() {
  if (_scheduled) return;
  _scheduled = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before sync(), so a signal raised during it can schedule another round.
    _scheduled = false;
    sync();
  });
}

void AdminAppBarFrame::sync() {
  // Must come before the style sheet is set, because subDaysText() may change the colour used
  // there.
  _days->setText(subDaysText());
  _days->setStyleSheet(theme::textSheet(_daysColor.rgba()));
  _back->setVisible(_context.router && _context.router->canPop());
}

}  // namespace ovk::admin
