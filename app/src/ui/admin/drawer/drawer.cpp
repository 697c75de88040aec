/*
 * Builds the admin side menu and keeps its marked entry in step with the router. Each entry goes
 * through addEntry, which puts a button in a layout and records it with its path in _entries. When
 * the router reports a change, syncSelection compares its location with those paths. Clicks only
 * navigate or open the password dialog; the mark follows from the location, not from the click.
 */
#include "ui/admin/drawer/drawer.h"

#include "core/providers/auth_provider.h"
#include "ui/admin/drawer/components/drawer_button.h"
#include "ui/admin/drawer/components/drawer_header.h"
#include "ui/shared/components/reset_password/_form.h"
#include "ui/shared/components/style/theme.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovk::admin {

AdminDrawer::AdminDrawer(AdminContext context, QWidget* parent)
    : QFrame(parent), _context(std::move(context)) {
  setObjectName(QStringLiteral("admin-drawer"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(theme::panelSheet(objectName(), theme::kPanelGrey, 0));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new AdminDrawerHeader);

  // The callbacks hold this guarded pointer, so a click after the router has gone does nothing.
  const QPointer<router::Router> router = _context.router;
  const auto goNamed = [router](const QString& name) {
    return [router, name] {
      if (router) router->goNamed(name);
    };
  };
  // The path serves only for marking and must equal the router's location exactly, while the
  // callback navigates by route name. The two can differ, as with "/billings" and "billing" below.
  addEntry(column, QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("/home"),
           goNamed(QStringLiteral("home")));
  addEntry(column, QStringLiteral("Teachers"), QStringLiteral("school"), QStringLiteral("/teachers"),
           goNamed(QStringLiteral("teachers")));
  addEntry(column, QStringLiteral("Students"), QStringLiteral("group"), QStringLiteral("/students"),
           goNamed(QStringLiteral("students")));
  addEntry(column, QStringLiteral("Billing"), QStringLiteral("credit_card"), QStringLiteral("/billings"),
           goNamed(QStringLiteral("billing")));
  column->addStretch(1);
  column->addWidget(settingsButton());
  column->addWidget(settingsGroup());
  // settingsButton and settingsGroup set the two members used here, so both must have run before
  // this connection.
  connect(_settings, &QToolButton::toggled, _settingsGroup, &QWidget::setVisible);

  if (router) connect(router, &router::Router::changed, this, &AdminDrawer::syncSelection);
  // The signal tells only of later changes, so the present location is marked here.
  syncSelection();
}

// Creates the entry unselected and records it; syncSelection sets the mark later. The label also
// forms the object name and is what entry() looks for, so labels should stay distinct.
void AdminDrawer::addEntry(QVBoxLayout* into, const QString& label, const QString& icon, const QString& path,
                           std::function<void()> onTap) {
  auto* button = new AdminDrawerButton(label, icon, std::move(onTap), false);
  button->setObjectName(QStringLiteral("drawer-") + label);
  into->addWidget(button);
  _entries.append({path, button});
}

// "Settings", which opens and closes the group under it.
QToolButton* AdminDrawer::settingsButton() {
  _settings = new QToolButton;
  _settings->setObjectName(QStringLiteral("drawer-settings"));
  _settings->setText(QStringLiteral("Settings"));
  _settings->setIcon(theme::icon(QStringLiteral("settings"), theme::color(theme::kNavy), 24));
  _settings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  _settings->setCheckable(true);
  _settings->setFont(theme::font(theme::text::kList));
  _settings->setStyleSheet(theme::textToolButtonSheet(theme::kNavy) +
                           QStringLiteral(" QToolButton { padding: 0 16px; text-align: left; }"));
  _settings->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _settings->setMinimumHeight(48);
  return _settings;
}

// The account details and the password change, hidden at first.
QWidget* AdminDrawer::settingsGroup() {
  const QPointer<router::Router> router = _context.router;
  _settingsGroup = new QWidget;
  auto* group = new QVBoxLayout(_settingsGroup);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(0);
  addEntry(group, QStringLiteral("Account Details"), QStringLiteral("person"),
           QStringLiteral("/account-details"), [router] {
             if (router) router->pushNamed(QStringLiteral("accountDetails"));
           });
  // No location marks the password entry.
  addEntry(group, QStringLiteral("Reset Your Password"), QStringLiteral("lock"), QString(),
           [this] { openPasswordDialog(); });
  // Matches the toggle, which starts unchecked; from then on its toggled signal decides.
  _settingsGroup->setVisible(false);
  return _settingsGroup;
}

// Searches the entries under "Settings" too, even while the group is closed. Null when no label
// matches.
AdminDrawerButton* AdminDrawer::entry(const QString& label) const {
  for (const auto& [path, button] : _entries)
    if (button->text() == label) return button;
  return nullptr;
}

QString AdminDrawer::selectedLabel() const {
  for (const auto& [path, button] : _entries)
    if (button->selected()) return button->text();
  return {};
}

// Sets every entry, so the former mark is cleared in the same pass. "/students" marks Students,
// but "/students/4" marks nothing. Without a router the location is empty, and the check for an
// empty path keeps the password entry from matching it.
void AdminDrawer::syncSelection() {
  const QString location = _context.router ? _context.router->location() : QString();
  for (const auto& [path, button] : _entries) button->setSelected(!path.isEmpty() && path == location);
}

void AdminDrawer::openPasswordDialog() {
  // signInSession is a callable that may be unset; without it there is no session to hand to the
  // form, and the click does nothing.
  if (!_context.signInSession) return;
  // The sign-out removes this drawer; the window's host stays to show the
  // confirmation.
  ResetPasswordForm::openSigningOut(_context.signInSession(), _context.auth, this);
}

}  // namespace ovk::admin
