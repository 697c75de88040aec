/*
 * Builds the account menu as plain data and loads the cards it lists. The free functions derive
 * entries and status lines from the cards passed in and keep no state. AccountMenuCards holds the
 * current list behind a shared pointer, fills it from the offline cache and then from the server,
 * and signals each replacement.
 */
#include "core/student/flows/account_menu_model.h"

#include "core/services/offline/offline_auth_cache.h"
#include "core/services/profile_service.h"

#include <QPointer>

namespace ovk::student {

namespace {

AccountMenuEntry action(const char* label, const char* icon, AccountAction a) {
  AccountMenuEntry e;
  e.label = QString::fromUtf8(label);
  e.icon = QString::fromLatin1(icon);
  e.action = a;
  return e;
}

AccountMenuEntry divider() {
  AccountMenuEntry e;
  e.kind = AccountMenuEntry::Kind::Divider;
  return e;
}

}  // namespace

std::vector<AccountMenuEntry> accountMenuEntries(const std::optional<ProfileCard>& card,
                                                 const std::vector<ProfileCard>& cards) {
  std::vector<AccountMenuEntry> entries;
  entries.push_back(action("My profile", "person_outline", AccountAction::MyProfile));
  // The heading and the profile rows come as a pair, so an account without cards gets neither. One
  // Profiles entry covers all the cards.
  if (!cards.empty()) {
    entries.push_back(divider());
    AccountMenuEntry heading;
    heading.kind = AccountMenuEntry::Kind::Heading;
    heading.label = QStringLiteral("SWITCH PROFILE");
    entries.push_back(heading);
    AccountMenuEntry profiles;
    profiles.kind = AccountMenuEntry::Kind::Profiles;
    profiles.action = AccountAction::SwitchProfile;
    entries.push_back(profiles);
  }
  entries.push_back(divider());
  // The loop works on copies, because the elements of an initializer list are const.
  for (AccountMenuEntry entry : {action("Billing", "credit_card", AccountAction::Billing),
                                 action("Bookmarks", "bookmark_border", AccountAction::Bookmarks),
                                 action("History", "history", AccountAction::History)}) {
    entry.enabled = card.has_value();
    entries.push_back(std::move(entry));
  }
  entries.push_back(divider());
  entries.push_back(action("Change password", "lock_outline", AccountAction::ChangePassword));
  entries.push_back(action("Sign out", "logout", AccountAction::SignOut));
  return entries;
}

AccountMenuProfile accountMenuProfile(const std::optional<ProfileCard>& card, const ProfileCard& row) {
  AccountMenuProfile profile;
  profile.label = row.profile.name;
  // Compared by profile id, so a reloaded card still counts as the same profile; without a page
  // card no row is current.
  profile.current = card && card->profile.id == row.profile.id;
  profile.status = profile.current ? QStringLiteral("Active — tap to leave") : renewalLabel(row.subscription);
  return profile;
}

// The order of the checks decides: a cancelled subscription with 0 days left reads "Expired", one
// with 5 days left reads "Cancelled". A status not named here, or none, shows the days.
QString renewalLabel(const std::optional<SubscriptionSummary>& subscription) {
  if (!subscription) return QStringLiteral("No subscription — tap to add");
  const QString status = subscription->status.value_or(QString());
  if (status == QLatin1String("expired") || subscription->daysRemaining <= 0)
    return QStringLiteral("Expired — tap to renew");
  if (status == QLatin1String("cancelled")) return QStringLiteral("Cancelled — tap to renew");
  if (status == QLatin1String("pending")) return QStringLiteral("Pending — tap to complete");
  return QString::number(subscription->daysRemaining) + QStringLiteral(" days remaining");
}

AccountMenuCards::AccountMenuCards(QObject* parent) : QObject(parent) {}

void AccountMenuCards::load() {
  // The lambda captures nothing and takes the pointer as a parameter, which lives in the
  // coroutine's frame; a capture would die with the temporary lambda at the first suspension.
  [](QPointer<AccountMenuCards> self) -> QCoro::Task<void> {
    const std::shared_ptr<OfflineAuthCache> stored = OfflineAuthCache::instance();
    std::vector<ProfileCard> cards = co_await stored->readCards();
    // The object may have been destroyed during the wait, so self is tested after each co_await
    // before it is used.
    if (!self) co_return;
    // An empty cache is skipped and leaves the shown cards alone, whereas an empty list from the
    // server does replace them.
    if (!cards.empty()) self->show(std::make_shared<const std::vector<ProfileCard>>(std::move(cards)));
    const ProfileService profiles;
    auto result = co_await profiles.getCards();
    if (!self || !result.succeeded()) co_return;
    self->show(std::make_shared<const std::vector<ProfileCard>>(std::move(result).value()));
  }(this);
}

void AccountMenuCards::show(std::shared_ptr<const std::vector<ProfileCard>> cards) {
  // Swaps the pointer and leaves the old vector untouched, so a snapshot taken earlier stays valid
  // and unchanged.
  _cards = std::move(cards);
  Q_EMIT changed();
}

}  // namespace ovk::student
