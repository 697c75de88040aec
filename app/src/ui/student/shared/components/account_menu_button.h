#pragma once

#include "core/models/profile_card.h"
#include "core/student/flows/account_menu_model.h"
#include "ui/student/student_context.h"

#include <QColor>
#include <QToolButton>

#include <optional>

class QMenu;

namespace ovk {

// The account menu of the student page headers: "My profile", the account's
// profiles to switch to (through the chooser), billing, bookmarks and
// history of the page's profile, "Change password" and "Sign out". Without a
// card (the chooser) billing, bookmarks and history are disabled, so no
// profile's pages open without its PIN. The profiles load once, when the
// button is made; their rows are made only as they scroll into view.
class AccountMenuButton : public QToolButton {
  Q_OBJECT

 public:
  AccountMenuButton(student::StudentContext context, std::optional<ProfileCard> card, QColor color,
                    int iconSize, QWidget* parent = nullptr);
  // Shows `cards`, which its page reads (the chooser's own list), instead of
  // loading them a second time; they outlive the button.
  AccountMenuButton(student::StudentContext context, std::optional<ProfileCard> card,
                    const student::AccountMenuCards* cards, QColor color, int iconSize,
                    QWidget* parent = nullptr);

  // A new menu of the current entries (what a press opens).
  QMenu* makeMenu();
  const student::AccountMenuCards& cards() const { return *_cards; }
  void run(student::AccountAction action);

 private:
  void openMenu();
  void changePassword();

  student::StudentContext _context;
  std::optional<ProfileCard> _card;
  const student::AccountMenuCards* _cards;
};

}  // namespace ovk
