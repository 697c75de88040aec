/*
 * Feeds the profile chooser with cards from two sources, the stored copy first and the server's
 * answer after it. start() connects the connectivity and payment signals and launches bootstrap(),
 * which reads the store and then calls refreshFromNetwork(); coming back online or a late payment
 * leads to the same refresh. The page is told through setState(), the account menu through
 * _menuCards. Both loading coroutines remember the _generation they began with and drop their
 * result once reload() has raised it.
 */
#include "core/student/flows/profile_landing_flow.h"

#include "core/services/connectivity_service.h"
#include "core/services/offline/offline_auth_cache.h"
#include "core/services/offline_media/offline_cache.h"
#include "core/shared/flows/payment_core.h"

#include <QPointer>

namespace ovk::student {

namespace {

// No subscription counts as expired, and a missing status leaves the decision to the day count. A
// status such as "active" with 0 days remaining is expired too.
bool isExpired(const std::optional<SubscriptionSummary>& s) {
  if (!s) return true;
  const QString status = s->status.value_or(QString());
  return status == QLatin1String("expired") || status == QLatin1String("cancelled") || s->daysRemaining <= 0;
}

std::vector<ProfileCard> withOfflineContent(const std::vector<ProfileCard>& cards) {
  const std::shared_ptr<OfflineCache> cache = AppEnv::shared<OfflineCache>();
  std::vector<ProfileCard> kept;
  for (const auto& card : cards) {
    // A card without a profile id has no cache of its own.
    if (card.profile.id.isEmpty()) continue;
    if (cache->hasContent(card.profile.id)) kept.push_back(card);
  }
  return kept;
}

}  // namespace

CardView CardView::of(const ProfileCard& card) {
  CardView view;
  const std::optional<QString> source = card.subscription ? card.subscription->source : std::nullopt;
  if (card.program && !card.program->name.isEmpty()) {
    view.programLabel = card.program->name;
  } else if (source == QStringLiteral("school")) {
    view.programLabel = QStringLiteral("Covered by your school");
  } else {
    view.programLabel = QStringLiteral("No program selected");
  }
  const qint64 units = card.program ? card.program->unitsCount : 0;
  view.unitsText = QString::number(units) + (units == 1 ? QStringLiteral(" unit") : QStringLiteral(" units"));
  // With no lessons in total the progress keeps its 0, which avoids a division by zero. The cast
  // comes before the division, so 3 of 4 lessons give 0.75 and not an integer 0.
  if (card.progress && card.progress->totalLessons != 0)
    view.progress = static_cast<double>(card.progress->completedLessons) / card.progress->totalLessons;
  view.daysText = card.subscription
                      ? QString::number(card.subscription->daysRemaining) + QStringLiteral(" days to go")
                      : QStringLiteral("No subscription");
  view.expired = isExpired(card.subscription);
  return view;
}

std::optional<QString> profileNameError(const QString& name) {
  // Both limits are inclusive and apply after trimming: " A " has 1 character left and is too
  // short, while 2 and 100 characters pass.
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Required");
  if (trimmed.size() < 2) return QStringLiteral("At least 2 characters");
  if (trimmed.size() > 100) return QStringLiteral("At most 100 characters");
  return std::nullopt;
}

ProfileLandingFlow::ProfileLandingFlow(QObject* parent) : QObject(parent) {}

void ProfileLandingFlow::start() {
  ConnectivityService& connectivity = ConnectivityService::instance();
  _offline = connectivity.isOffline();
  connect(&connectivity, &ConnectivityService::onChange, this, [this](bool offline) {
    _offline = offline;
    Q_EMIT offlineChanged(offline);
    if (!offline) refreshFromNetwork();
  });
  // A payment that went through after its checkout was left changes a card.
  connect(PaymentCore::ledger().get(), &PaymentLedger::paidAfterLeaving, this,
          [this] { refreshFromNetwork(); });
  // The pointer is a parameter and not a capture: a coroutine keeps its parameters in its own
  // frame, while captures stay in the lambda object, which is gone once this statement ends.
  [](QPointer<ProfileLandingFlow> self) -> QCoro::Task<void> {
    if (self) co_await self->bootstrap();
  }(this);
}

void ProfileLandingFlow::setState(CardsState state) {
  _state = std::move(state);
  Q_EMIT stateChanged();
}

QCoro::Task<void> ProfileLandingFlow::reload() {
  // Raised first, so an answer still on its way under the old number can't replace the loading
  // state set next.
  ++_generation;
  setState(CardsState{});
  co_await bootstrap();
}

QCoro::Task<void> ProfileLandingFlow::bootstrap() {
  QPointer<ProfileLandingFlow> self = this;
  const quint64 generation = _generation;
  const std::shared_ptr<OfflineAuthCache> stored = OfflineAuthCache::instance();
  std::vector<ProfileCard> read = co_await stored->readCards();
  auto cards = std::make_shared<const std::vector<ProfileCard>>(std::move(read));
  // The flow may have been deleted during the wait, so self is tested before any member is read.
  if (!self || self->_generation != generation) co_return;
  if (!cards->empty()) self->_menuCards->show(cards);
  const bool offline = ConnectivityService::instance().isOffline();
  if (offline) cards = std::make_shared<const std::vector<ProfileCard>>(withOfflineContent(*cards));
  // Nothing stored yet: the page keeps loading until the server answers, so
  // "No profiles yet" is never shown to someone whose profiles are on their way.
  const bool waitForServer = cards->empty() && !offline;
  if (!waitForServer) self->setState(CardsState{std::move(cards), false, std::nullopt});
  self->refreshFromNetwork();
}

void ProfileLandingFlow::refreshFromNetwork() {
  // The service comes along as a shared pointer, so it outlives the request even if the flow is
  // deleted meanwhile.
  [](QPointer<ProfileLandingFlow> self, std::shared_ptr<ProfileService> profiles,
     quint64 generation) -> QCoro::Task<void> {
    auto result = co_await profiles->getCards();
    if (!self || self->_generation != generation) co_return;
    if (result.succeeded()) {
      auto cards = std::make_shared<const std::vector<ProfileCard>>(std::move(result).value());
      // Not awaited: the list is shown whatever the store does.
      OfflineAuthCache::instance()->storeCards(cards);
      self->_menuCards->show(cards);
      self->setState(CardsState{std::move(cards), false, std::nullopt});
    } else if (self->_state.cards->empty()) {
      // An empty list includes the loading state, so this also ends the loading. With cards on
      // screen a failure changes nothing.
      CardsState failed;
      failed.loading = false;
      failed.error = result.error();
      self->setState(std::move(failed));
    }
  }(this, _profiles, _generation);
}

bool ProfileLandingFlow::beginSelection() {
  // A caller that got true must call endSelection() when done, after a failure too, or later calls
  // keep returning false.
  if (_selecting) return false;
  _selecting = true;
  return true;
}

}  // namespace ovk::student
