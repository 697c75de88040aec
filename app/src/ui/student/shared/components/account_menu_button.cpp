#include "ui/student/shared/components/account_menu_button.h"

#include "core/session/app_sign_in_session.h"
#include "core/session/sign_out.h"
#include "ui/shared/components/app_bar/account_dropdown.h"
#include "ui/shared/components/lazy_grid.h"
#include "ui/shared/components/popup_form/popup_form.h"
#include "ui/shared/components/reset_password/_form.h"
#include "ui/shared/components/simple_popup_menu/simple_popup_menu.h"
#include "ui/shared/components/style/elided_label.h"
#include "ui/shared/components/style/icon_label.h"
#include "ui/shared/components/style/theme.h"
#include "ui/shared/components/style/window_shape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ovk {

namespace {

using student::AccountAction;
using student::AccountMenuEntry;
using student::AccountMenuProfile;
using student::accountMenuProfile;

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
  p.setColor(QPalette::WindowText, theme::color(color));
  label->setPalette(p);
  return label;
}

constexpr int kProfileRowHeight = 56;
constexpr int kProfileRowWidth = 260;  // at least
// At most: a long name is cut rather than widening the menu past this, or
// past the window less a margin on either side.
constexpr int kProfileListMaxWidth = 360;
constexpr int kWindowMargin = 8;
constexpr QMargins kProfileRowMargins(16, 4, 16, 4);
constexpr int kProfileRowGap = 12;
constexpr int kPictureSize = 28;
constexpr int kCheckSize = 20;

// A profile row: the picture, the name over its status line, and a check
// for the page's own profile. As wide as its texts ask; given less, it cuts
// them with an ellipsis.
class ProfileRow final : public QWidget {
 public:
  ProfileRow(const AccountMenuProfile& profile, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profile-row"));
    setFixedHeight(kProfileRowHeight);
    setMinimumWidth(kProfileRowWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kProfileRowMargins);
    layout->setSpacing(kProfileRowGap);
    auto* picture = new QLabel(this);
    picture->setPixmap(theme::image(QStringLiteral("avatar.svg"), QSize(kPictureSize, kPictureSize),
                                    picture->devicePixelRatioF()));
    layout->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const auto text = [&](const QString& full, const QFont& font, QRgb color) {
      // A sheet, not a palette: the list's own sheet would reset a palette.
      auto* label = new QLabel(full, this);
      label->setFont(font);
      label->setStyleSheet(theme::textSheet(color));
      label->setTextFormat(Qt::PlainText);
      texts->addWidget(label);
      _texts.emplace_back(label, full);
    };
    text(profile.label, theme::textFont(14, QFont::DemiBold), profile.current ? theme::kNavy : kBlack);
    text(profile.status, theme::textFont(12), profile.current ? kGrey : theme::kRed);
    layout->addLayout(texts, 1);
    _besideTexts = kProfileRowMargins.left() + kProfileRowMargins.right() + kPictureSize + kProfileRowGap;
    if (profile.current) {
      layout->addWidget(
          new IconLabel(QStringLiteral("check_circle"), theme::color(theme::kNavy), kCheckSize, this));
      _besideTexts += kProfileRowGap + kCheckSize;
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const int width = std::max(1, this->width() - _besideTexts);
    for (const auto& [label, full] : _texts)
      label->setText(ElidedLabel::fitted(full, label->font(), width, 1));
  }

 private:
  std::vector<std::pair<QLabel*, QString>> _texts;
  int _besideTexts = 0;
};

// The rows of the account's cards, made only near the view so that any
// number of cards opens at once: `rows` of them show, the rest scroll. As
// wide as the rows shown at first need (all of them when nothing scrolls),
// up to `maxWidth`.
LazyGrid* profileList(std::optional<ProfileCard> card, std::shared_ptr<const std::vector<ProfileCard>> cards,
                      int rows, int maxWidth, QWidget* parent) {
  LazyGrid::Shape shape;
  shape.rowHeight = kProfileRowHeight;
  auto* list = new LazyGrid(std::move(shape), parent);
  list->setObjectName(QStringLiteral("profile-list"));
  int width = kProfileRowWidth;
  for (int i = 0; i < rows; ++i) {
    const ProfileRow row(accountMenuProfile(card, (*cards)[static_cast<std::size_t>(i)]), nullptr);
    width = std::max(width, row.sizeHint().width());
  }
  if (cards->size() > static_cast<std::size_t>(rows)) width += list->verticalScrollBar()->sizeHint().width();
  list->setMinimumWidth(std::min(width, maxWidth));
  list->setFixedHeight(rows * kProfileRowHeight);
  list->reset(cards->size(), [card = std::move(card), cards](std::size_t index, QWidget* parent) -> QWidget* {
    if (index >= cards->size()) return nullptr;
    return new ProfileRow(accountMenuProfile(card, (*cards)[index]), parent);
  });
  return list;
}

}  // namespace

AccountMenuButton::AccountMenuButton(student::StudentContext context, std::optional<ProfileCard> card,
                                     QColor color, int iconSize, QWidget* parent)
    : AccountMenuButton(std::move(context), std::move(card), nullptr, color, iconSize, parent) {}

AccountMenuButton::AccountMenuButton(student::StudentContext context, std::optional<ProfileCard> card,
                                     const student::AccountMenuCards* cards, QColor color, int iconSize,
                                     QWidget* parent)
    : QToolButton(parent), _context(std::move(context)), _card(std::move(card)), _cards(cards) {
  setObjectName(QStringLiteral("account-menu"));
  setIcon(theme::icon(QStringLiteral("account_circle_outlined"), color, iconSize));
  setIconSize(QSize(iconSize, iconSize));
  setToolTip(QStringLiteral("Account menu"));
  setAutoRaise(true);
  setStyleSheet(accountButtonSheet(color, iconSize));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, &AccountMenuButton::openMenu);
  if (_cards) return;
  auto* own = new student::AccountMenuCards(this);
  own->load();
  _cards = own;
}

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
  qsizetype profilesAt = -1;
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
      case AccountMenuEntry::Kind::Profiles:
        profilesAt = menu->actions().size();
        break;
      case AccountMenuEntry::Kind::Action: {
        QAction* action = menu->addAction(theme::icon(entry.icon, theme::color(kGrey), 20), entry.label);
        action->setEnabled(entry.enabled);
        const AccountAction what = *entry.action;
        connect(action, &QAction::triggered, this, [this, what] { run(what); });
        break;
      }
    }
  }
  if (profilesAt >= 0) {
    // The profiles get the rows that fit in the window under the menu's top
    // beside the other entries (one at least); more scroll.
    const QWidget* frame = window();
    const int below =
        frame->mapToGlobal(QPoint(0, frame->height())).y() - mapToGlobal(QPoint(0, kMenuOffset)).y();
    const int fit = (below - menu->sizeHint().height()) / kProfileRowHeight;
    const std::shared_ptr<const std::vector<ProfileCard>> cards = _cards->snapshot();
    const int rows = static_cast<int>(std::clamp<qsizetype>(fit, 1, static_cast<qsizetype>(cards->size())));
    auto* action = new QWidgetAction(menu);
    // The menu's frame is a pixel on either side.
    const int maxWidth = std::min(kProfileListMaxWidth, frame->width() - 2 * kWindowMargin - 2);
    action->setDefaultWidget(profileList(_card, cards, rows, maxWidth, menu));
    // Every profile row goes to the chooser, whichever was chosen.
    connect(action, &QAction::triggered, this, [this] { run(AccountAction::SwitchProfile); });
    menu->insertAction(menu->actions().value(profilesAt), action);
  }
  return menu;
}

void AccountMenuButton::openMenu() {
  QMenu* menu = makeMenu();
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
      signOutThen(_context.auth);
      break;
  }
}

void AccountMenuButton::changePassword() {
  QPointer<AuthProvider> auth = _context.auth;
  auto session = std::make_shared<AppSignInSession>(auth.data());
  PopupForm* dialog = ResetPasswordForm::dialog(
      session, [auth] { signOutThen(auth); }, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace ovk
