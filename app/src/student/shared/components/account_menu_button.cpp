/*
 * Shows the account icon as a button and, on each click, builds a fresh popup menu from the page's
 * own card and the cards held at that moment. The constructor starts the load of those cards, so a
 * click may come before it has finished. The entries arrive from accountMenuEntries() as plain
 * data, and makeMenu() turns each into a separator, a heading, a profile row or an ordinary
 * action. Picked rows and actions end in run(), which navigates through the student context, opens
 * the password form or signs out.
 */
#include "student/shared/components/account_menu_button.h"

#include "session/app_sign_in_session.h"
#include "shared/components/app_bar/account_dropdown.h"
#include "shared/components/popup_form/popup_form.h"
#include "shared/components/reset_password/_form.h"
#include "shared/components/simple_popup_menu/simple_popup_menu.h"
#include "shared/components/style/icon_label.h"
#include "shared/components/style/theme.h"
#include "shared/components/style/window_shape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace ovk {

namespace {

using student::AccountAction;
using student::AccountMenuEntry;

constexpr QRgb kGrey = theme::kBlackMedium;
constexpr QRgb kBlack = theme::kBlack;
constexpr int kMenuOffset = 40;
constexpr int kRowHeight = 42;
constexpr int kMenuRadius = theme::kCardRadius;
// Where an entry's text starts: past the menu's padding and its icon column.
constexpr int kHeadingIndent = 36;

QLabel* textLabel(const QString& text, const QFont& font, QRgb color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette p = label->palette();
  // With no colour group given, the colour is set for the active, inactive and disabled states
  // alike, so a heading keeps it although its menu action is disabled.
  p.setColor(QPalette::WindowText, theme::color(color));
  label->setPalette(p);
  return label;
}

// A profile row: the picture, the name over its status line, and a check
// for the page's own profile.
QWidget* profileRow(const AccountMenuEntry& entry, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("profile-row"));
  row->setFixedHeight(56);
  row->setMinimumWidth(260);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 4, 16, 4);
  layout->setSpacing(12);
  auto* picture = new QLabel(row);
  picture->setPixmap(theme::image(QStringLiteral("avatar.svg"), QSize(28, 28)));
  layout->addWidget(picture);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = textLabel(entry.label, theme::textFont(14, QFont::DemiBold),
                         entry.current ? theme::kNavy : kBlack, row);
  // Without this Qt guesses the format, and a name that looks like HTML would be drawn as rich
  // text.
  name->setTextFormat(Qt::PlainText);
  texts->addWidget(name);
  texts->addWidget(textLabel(entry.status, theme::textFont(12), entry.current ? kGrey : theme::kRed, row));
  layout->addLayout(texts, 1);
  if (entry.current)
    layout->addWidget(new IconLabel(QStringLiteral("check_circle"), theme::color(theme::kNavy), 20, row));
  return row;
}

}  // namespace

AccountMenuButton::AccountMenuButton(student::StudentContext context, std::optional<ProfileCard> card,
                                     QColor color, int iconSize, QWidget* parent)
    : QToolButton(parent),
      _context(std::move(context)),
      _card(std::move(card)),
      _cards(new student::AccountMenuCards(this)) {
  setObjectName(QStringLiteral("account-menu"));
  setIcon(theme::icon(QStringLiteral("account_circle_outlined"), color, iconSize));
  setIconSize(QSize(iconSize, iconSize));
  setToolTip(QStringLiteral("Account menu"));
  setAutoRaise(true);
  setStyleSheet(accountButtonSheet(color, iconSize));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, &AccountMenuButton::openMenu);
  _cards->load();
}

// The button owns the menu as its parent; the caller decides when it is deleted. The entries are
// read once here, so a menu that is already open does not gain cards that load later.
QMenu* AccountMenuButton::makeMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("account-menu-popup"));
  // A rounded white card with a thin frame, so it stands apart from the
  // white pages it opens over.
  menu->setStyleSheet(theme::menuSheet(theme::kWhite, kBlack, theme::kDivider, kRowHeight) +
                      QStringLiteral("QMenu { border: 1px solid %1; border-radius: %2px; padding: 6px 0; }"
                                     "QMenu::item:disabled { color: %3; }")
                          .arg(theme::css(theme::kBorderGrey))
                          .arg(kMenuRadius)
                          .arg(theme::css(kGrey)));
  roundWindowCorners(menu, kMenuRadius);
  menu->setFont(theme::textFont(14));
  for (const AccountMenuEntry& entry : student::accountMenuEntries(_card, _cards->cards())) {
    switch (entry.kind) {
      case AccountMenuEntry::Kind::Divider:
        menu->addSeparator();
        break;
      case AccountMenuEntry::Kind::Heading: {
        // A label, not a disabled entry: disabled entries read greyed out.
        auto* action = new QWidgetAction(menu);
        action->setText(entry.label);
        auto* heading = textLabel(entry.label, menu->font(), kBlack, menu);
        heading->setTextFormat(Qt::PlainText);
        heading->setFixedHeight(kRowHeight);
        heading->setContentsMargins(kHeadingIndent, 0, kHeadingIndent, 0);
        action->setDefaultWidget(heading);
        action->setEnabled(false);
        menu->addAction(action);
        break;
      }
      case AccountMenuEntry::Kind::Profile: {
        auto* action = new QWidgetAction(menu);
        action->setText(entry.label);
        action->setDefaultWidget(profileRow(entry, menu));
        // The picked row is not passed on: every profile row, the current one included, leads to
        // "/".
        connect(action, &QAction::triggered, this, [this] { run(AccountAction::SwitchProfile); });
        menu->addAction(action);
        break;
      }
      case AccountMenuEntry::Kind::Action: {
        QAction* action = menu->addAction(theme::icon(entry.icon, theme::color(kGrey), 20), entry.label);
        action->setEnabled(entry.enabled);
        // An entry of kind Action must carry an action, since it is read here without a check. The
        // value is copied because the entries are gone by the time the user picks one.
        const AccountAction what = *entry.action;
        connect(action, &QAction::triggered, this, [this, what] { run(what); });
        break;
      }
    }
  }
  return menu;
}

void AccountMenuButton::openMenu() {
  QMenu* menu = makeMenu();
  // popup() returns at once, so the menu has to delete itself on closing; otherwise each click
  // would leave one more closed menu among the button's children.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(menuPosition(this, QPoint(0, kMenuOffset), menu->sizeHint()));
}

void AccountMenuButton::run(AccountAction action) {
  // Without a card these entries are disabled.
  const auto openForCard = [this](const char* name) {
    if (_card) _context.pushNamed(QString::fromLatin1(name), *_card);
  };
  switch (action) {
    case AccountAction::MyProfile:
      // This page opens with or without a card, an empty std::any meaning none, while the routes
      // behind openForCard() are not pushed without one.
      _context.pushNamed(QStringLiteral("profile"), _card ? std::any(*_card) : std::any());
      break;
    case AccountAction::SwitchProfile:
      _context.go(QStringLiteral("/"));
      break;
    case AccountAction::Billing:
      openForCard("billing");
      break;
    case AccountAction::Bookmarks:
      openForCard("bookmarks");
      break;
    case AccountAction::History:
      openForCard("history");
      break;
    case AccountAction::ChangePassword:
      changePassword();
      break;
    case AccountAction::SignOut:
      if (_context.auth) {
        // The provider is a parameter and not a capture: a coroutine copies its parameters into
        // its own frame, while captures would vanish with this temporary lambda when the statement
        // ends. Nothing waits for the logout to finish.
        [](QPointer<AuthProvider> auth) -> QCoro::Task<void> {
          if (auth) co_await auth->logout();
        }(_context.auth);
      }
      break;
  }
}

void AccountMenuButton::changePassword() {
  // The callback below may run much later, so it holds a QPointer, which reads as null once the
  // provider is destroyed; the logout is then skipped.
  QPointer<AuthProvider> auth = _context.auth;
  auto session = std::make_shared<AppSignInSession>(auth.data());
  PopupForm* dialog = ResetPasswordForm::dialog(
      session,
      [auth] {
        [](QPointer<AuthProvider> a) -> QCoro::Task<void> {
          if (a) co_await a->logout();
        }(auth);
      },
      window());
  // No pointer to the dialog is kept after this method, so it must delete itself on closing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace ovk
