#pragma once

#include "models/profile_card.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ovk::student {

enum class AccountAction { MyProfile, SwitchProfile, Billing, Bookmarks, History, ChangePassword, SignOut };

// One line of the account menu.
struct AccountMenuEntry {
  enum class Kind { Action, Divider, Heading, Profile };
  Kind kind = Kind::Action;
  QString label;  // the action's text, the heading, or the profile's name
  QString icon;   // the icon's name (actions)
  std::optional<AccountAction> action;
  bool enabled = true;  // shown but not choosable when false
  // Profile rows: the card, whether it is the page's own, and the status line.
  std::optional<ProfileCard> card;
  bool current = false;
  QString status;
};

// The account menu for a page about `card` (none on the chooser), with the
// account's `cards` as "SWITCH PROFILE" rows when there are any. Without a
// card, billing, bookmarks and history are shown disabled: a profile's pages
// open only after its PIN, from the chooser.
std::vector<AccountMenuEntry> accountMenuEntries(const std::optional<ProfileCard>& card,
                                                 const std::vector<ProfileCard>& cards);

// The status line of another profile: how its subscription stands.
QString renewalLabel(const std::optional<SubscriptionSummary>& subscription);

// The account's cards for the menu: the stored ones, then the server's. A
// failure keeps what was there; nothing is reported.
class AccountMenuCards : public QObject {
  Q_OBJECT

 public:
  explicit AccountMenuCards(QObject* parent = nullptr);

  void load();
  const std::vector<ProfileCard>& cards() const { return _cards; }

 Q_SIGNALS:
  void changed();

 private:
  std::vector<ProfileCard> _cards;
};

}  // namespace ovk::student
