/*
 * Runs one school checkout by wiring a PaymentCore to the network requests and to two timers. A
 * created subscription is stamped with the panel's scope and starts the delay timer, which hands
 * over to a repeating tick that retries failed stamps and checks the open attempts. When the core
 * reports a payment, the checks stop, the user is refreshed, and only then do paid and ended go
 * out. The panel counter ties stamp replies to the panel that sent them, while the check budget is
 * shared by all panels of the flow.
 */
#include "core/admin/flows/school_payment_flow.h"

#include "core/services/auth_service.h"
#include "core/services/subscription_api.h"

#include <QPointer>

namespace ovk::admin {

namespace {

// Hands a request's result to `reply`; the caller's reply guards its object.
template <typename Owner, typename T, typename Call>
void deliver(std::shared_ptr<Owner> owner, Call call, SchoolPaymentFlow::Reply<T> reply) {
  // The coroutine takes everything as parameters, not captures: parameters live in its frame,
  // while captures would die with the temporary lambda at the first suspension. Holding the owner
  // there keeps the service alive until the reply, even if the flow is gone by then.
  [](std::shared_ptr<Owner> keep, Call start, SchoolPaymentFlow::Reply<T> done) -> QCoro::Task<void> {
    auto pending = start(*keep);
    const ResultError<T> result = co_await std::move(pending);
    done(result);
  }(std::move(owner), std::move(call), std::move(reply));
}

}  // namespace

SchoolPaymentFlow::Backend SchoolPaymentFlow::Backend::standard(std::chrono::milliseconds statusTimeLimit) {
  // The lambdas share these two objects, so copies of the Backend use the same services.
  auto api = std::make_shared<SubscriptionApi>();
  auto auth = std::make_shared<AuthService>();
  Backend b;
  b.create = [api](QString method, QString scheduleId, std::optional<QString> phone,
                   Reply<CreatedSubscription> reply) {
    deliver<SubscriptionApi, CreatedSubscription>(
        api, [=](SubscriptionApi& a) { return a.create(method, scheduleId, phone); }, std::move(reply));
  };
  b.status = [api, statusTimeLimit](QString id, Reply<SubscriptionStatus> reply) {
    deliver<SubscriptionApi, SubscriptionStatus>(
        api, [=](SubscriptionApi& a) { return a.getStatus(id, statusTimeLimit); }, std::move(reply));
  };
  b.reconcile = [api](QString id, Reply<SubscriptionStatus> reply) {
    deliver<SubscriptionApi, SubscriptionStatus>(
        api, [=](SubscriptionApi& a) { return a.reconcile(id); }, std::move(reply));
  };
  b.setScope = [api](QString id, SubscriptionApi::Scope scope, Reply<bool> reply) {
    deliver<SubscriptionApi, bool>(
        api, [=](SubscriptionApi& a) { return a.setScope(id, scope); }, std::move(reply));
  };
  b.refreshUser = [auth](Reply<User> reply) {
    deliver<AuthService, User>(
        auth, [](AuthService& a) { return a.refreshAuthUser(); }, std::move(reply));
  };
  b.list = [api](Reply<std::vector<SubscriptionListEntry>> reply) {
    deliver<SubscriptionApi, std::vector<SubscriptionListEntry>>(
        api, [](SubscriptionApi& a) { return a.listSubscriptions(); }, std::move(reply));
  };
  return b;
}

SchoolPaymentFlow::SchoolPaymentFlow(QString payer, QObject* parent)
    : SchoolPaymentFlow(Backend::standard(), std::make_unique<QtPaymentScheduler>(), std::move(payer), {},
                        parent) {}

SchoolPaymentFlow::SchoolPaymentFlow(Backend backend, std::unique_ptr<PaymentScheduler> scheduler,
                                     QString payer, PaymentCore::Timing timing, QObject* parent)
    : QObject(parent), _backend(std::move(backend)), _scheduler(std::move(scheduler)) {
  // coreBackend copies functions out of _backend, so _backend has to be initialised before this
  // line.
  _core = new PaymentCore(std::move(payer), coreBackend(), {cardUnavailable()}, timing, this);
  connect(_core, &PaymentCore::changed, this, &SchoolPaymentFlow::changed);
  connect(_core, &PaymentCore::created, this, [this](PaymentMethod, const QString& id) {
    stamp(id);
    startWithDelay();
  });
  connect(_core, &PaymentCore::ended, this, [this](Outcome outcome) {
    // A paid one ends once the user was refreshed.
    if (outcome == Outcome::Paid) return;
    // One failed attempt must not stop the checks while another is still open.
    if (outcome == Outcome::Failed && _core->openIds().isEmpty()) cancelChecks();
    Q_EMIT ended(outcome);
  });
  connect(_core, &PaymentCore::paid, this, &SchoolPaymentFlow::succeed);
}

// The timer callbacks capture a bare this, so they have to be cancelled before the flow goes away.
SchoolPaymentFlow::~SchoolPaymentFlow() { cancelChecks(); }

PaymentCore::Backend SchoolPaymentFlow::coreBackend() const {
  PaymentCore::Backend b;
  // Called by the core only while this flow lives, for its current panel.
  b.create = [this](PaymentMethod method, std::optional<QString> phone, std::function<bool()>,
                    std::function<void(PaymentCore::CreateAnswer)> done) {
    // The plan is read when the request is made, so a create uses the option of the panel open at
    // that moment.
    _backend.create(method == PaymentMethod::Card ? QStringLiteral("pesapal") : QStringLiteral("mpesa"),
                    _option ? _option->scheduleId : QString(), std::move(phone),
                    [done = std::move(done)](const ResultError<CreatedSubscription>& created) {
                      done(PaymentCore::CreateAnswer{true, created});
                    });
  };
  b.status = _backend.status;
  b.reconcile = _backend.reconcile;
  b.list = _backend.list;
  return b;
}

ErrorModel SchoolPaymentFlow::emptyPhone() {
  return ErrorModel::titled(QStringLiteral("Phone number required"),
                            QStringLiteral("Enter the M-Pesa number you want to pay from."));
}

ErrorModel SchoolPaymentFlow::cardUnavailable() {
  return ErrorModel::titled(
      QStringLiteral("Pesapal checkout unavailable"),
      QStringLiteral("No redirect URL came back from the gateway. Try M-Pesa instead."));
}

void SchoolPaymentFlow::openPanel(GroupPriceOption option, PickedScope scope) {
  // Closing first raises the panel number and empties the stamps, so a late scope reply for the
  // old panel cannot mark anything on the new one. The remaining budget is left as it is: a panel
  // opened after 20 ticks has 400 of the 600 seconds left.
  closePanel();
  _option = std::move(option);
  _scope = std::move(scope);
  _core->reset();
  // Attempts of an earlier panel that are still open are followed here too.
  if (!_core->openIds().isEmpty()) startWithDelay();
}

void SchoolPaymentFlow::backToChooser() {
  closePanel();
  _core->reset();
}

void SchoolPaymentFlow::closePanel() {
  cancelChecks();
  ++_panel;
  _option.reset();
  _scope = {};
  _stamps.clear();
}

void SchoolPaymentFlow::leave() {
  // Raising the number makes scope replies still under way fall on the floor; the core's left
  // state does the same for the user refresh.
  ++_panel;
  cancelChecks();
  _core->leave();
}

SchoolPaymentFlow::PayNow SchoolPaymentFlow::payNow(const QString& phoneText) {
  if (_core->left() || !_option) return PayNow::Ignored;
  const PayNow outcome = _core->payNow(phoneText);
  // The core only reports the empty phone; the text shown for it is supplied here.
  if (outcome == PayNow::EmptyPhone) _core->showMpesaError(emptyPhone());
  return outcome;
}

void SchoolPaymentFlow::recheck() {
  if (_core->left() || !canRecheck()) return;
  _core->recheck();
}

void SchoolPaymentFlow::openCardTab() {
  if (_core->left() || !_option) return;
  _core->openCardTab(QString());
}

void SchoolPaymentFlow::retryCard() {
  if (_core->left() || !_option) return;
  _core->retryCard(QString());
}

void SchoolPaymentFlow::stamp(const QString& subscriptionId) {
  // The lookup creates the entry, and tick relies on that to tell this panel's subscriptions from
  // those of earlier ones.
  Stamp& s = _stamps[subscriptionId];
  if (s.stamped || s.stamping) return;
  // Set before the request, so that a backend answering at once still leaves it false, and so that
  // a tick cannot send a second stamp while one is under way.
  s.stamping = true;
  const quint64 panel = _panel;
  _backend.setScope(subscriptionId, _scope.toApiScope(),
                    [self = QPointer<SchoolPaymentFlow>(this), panel, subscriptionId](const auto& result) {
                      if (!self || self->_panel != panel) return;
                      Stamp& stamped = self->_stamps[subscriptionId];
                      // After a failure both flags are false, which lets the next tick try again.
                      stamped.stamping = false;
                      stamped.stamped = result.succeeded();
                      if (!result.succeeded()) stamped.error = result.error();
                    });
}

void SchoolPaymentFlow::startWithDelay() {
  // A second created subscription restarts the delay. A poll timer already running is left alone,
  // and startChecks then keeps it instead of adding another.
  if (_delayTimer) _scheduler->cancel(*_delayTimer);
  _delayTimer = _scheduler->start(kFirstDelay, false, [this] {
    // The timer has fired, so its id is forgotten here and cancelChecks will not cancel a spent
    // one.
    _delayTimer.reset();
    startChecks();
  });
}

void SchoolPaymentFlow::startChecks() {
  if (_pollTimer) return;
  _pollTimer = _scheduler->start(kCheckInterval, true, [this] { tick(); });
}

void SchoolPaymentFlow::tick() {
  // Tested before the cost is taken: 600 seconds at 10 per tick allow 60 rounds of checks, and the
  // 61st tick ends the confirmation. A round costs the same however many attempts are open.
  if (_remaining <= std::chrono::seconds::zero()) {
    // The budget is spent: whatever is still confirming has timed out.
    cancelChecks();
    _core->endConfirmation(PaymentCore::confirmationTimedOut());
    return;
  }
  _remaining -= kCheckCost;
  for (const QString& id : _core->openIds()) {
    // Only this panel's own subscriptions take its scope.
    if (_stamps.count(id)) stamp(id);
    _core->check(id);
  }
}

void SchoolPaymentFlow::succeed(const QString& subscriptionId) {
  cancelChecks();
  const auto stamped = _stamps.find(subscriptionId);
  // An attempt from an earlier panel has no entry here and is passed over without a report.
  if (stamped != _stamps.end() && !stamped->second.stamped) {
    Q_EMIT stampFailed(stamped->second.error.value_or(ErrorModel::titled(
        QStringLiteral("The subscription's programme could not be recorded."), QString())));
  }
  // Two tries in all: a first failure calls again with 1, and a second one emits paid without a
  // user.
  refreshUser(2);
}

void SchoolPaymentFlow::refreshUser(int triesLeft) {
  _backend.refreshUser([self = QPointer<SchoolPaymentFlow>(this), triesLeft](const ResultError<User>& user) {
    if (!self || self->_core->left()) return;
    if (!user.succeeded() && triesLeft > 1) {
      self->refreshUser(triesLeft - 1);
      return;
    }
    // A refresh that failed twice still leaves the screen: the payment went through.
    Q_EMIT self->paid(user.succeeded() ? std::optional<User>(user.value()) : std::nullopt);
    // This is the ended(Paid) that the constructor's handler holds back; it follows paid, so
    // listeners have the user first.
    Q_EMIT self->ended(Outcome::Paid);
  });
}

void SchoolPaymentFlow::cancelChecks() {
  if (_delayTimer) _scheduler->cancel(*_delayTimer);
  if (_pollTimer) _scheduler->cancel(*_pollTimer);
  _delayTimer.reset();
  _pollTimer.reset();
}

}  // namespace ovk::admin
