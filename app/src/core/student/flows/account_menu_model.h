#pragma once

#include "core/models/profile_card.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ovk::student {

enum class AccountAction { MyProfile, SwitchProfile, Billing, Bookmarks, History, ChangePassword, SignOut };

// One line of the account menu; `Profiles` stands for the rows of all the
// account's cards, which the menu makes only as they come into view.
struct AccountMenuEntry {
  enum class Kind { Action, Divider, Heading, Profiles };
  Kind kind = Kind::Action;
  QString label;  // the action's text or the heading
  QString icon;   // the icon's name (actions)
  std::optional<AccountAction> action;
  bool enabled = true;  // shown but not choosable when false
};

// The account menu for a page about `card` (none on the chooser), with the
// account's `cards` as "SWITCH PROFILE" rows when there are any. Without a
// card, billing, bookmarks and history are shown disabled: a profile's pages
// open only after its PIN, from the chooser.
std::vector<AccountMenuEntry> accountMenuEntries(const std::optional<ProfileCard>& card,
                                                 const std::vector<ProfileCard>& cards);

// A profile row of the menu: the name, whether it is the page's own profile,
// and the status line.
struct AccountMenuProfile {
  QString label;
  bool current = false;
  QString status;
};
[[nodiscard]] AccountMenuProfile accountMenuProfile(const std::optional<ProfileCard>& card,
                                                    const ProfileCard& row);

// The status line of another profile: how its subscription stands.
QString renewalLabel(const std::optional<SubscriptionSummary>& subscription);

// The account's cards for the menu: the stored ones, then the server's. A
// failure keeps what was there; nothing is reported. A page that reads the
// cards itself (the chooser) hands them over instead of a second load.
class AccountMenuCards : public QObject {
  Q_OBJECT

 public:
  explicit AccountMenuCards(QObject* parent = nullptr);

  void load();
  // Shows `cards` in place of the ones there, shared, not copied.
  void show(std::shared_ptr<const std::vector<ProfileCard>> cards);
  const std::vector<ProfileCard>& cards() const { return *_cards; }
  // The cards as they are now, for a menu that keeps them while it is open.
  std::shared_ptr<const std::vector<ProfileCard>> snapshot() const { return _cards; }

 Q_SIGNALS:
  void changed();

 private:
  std::shared_ptr<const std::vector<ProfileCard>> _cards = std::make_shared<std::vector<ProfileCard>>();
};

}  // namespace ovk::student
