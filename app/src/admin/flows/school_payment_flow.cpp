/*
 * Takes payment for one chosen school plan, by M-Pesa push or card checkout, and polls the server
 * until a payment succeeds, all attempts have failed or the time budget runs out. A created
 * subscription becomes an attempt, gets its scope recorded and schedules the checks, whose answers
 * then settle the attempts one by one. Create, scope, status and reconcile requests remember the
 * panel number they were sent under, so raising _panel is enough to have their late answers
 * ignored. A push that timed out is reconciled before another is sent.
 */
#include "admin/flows/school_payment_flow.h"

#include "services/auth_service.h"
#include "services/subscription_api.h"
#include "shared/flows/checkout_payment.h"

#include <QPointer>

#include <algorithm>

namespace ovk::admin {

namespace {

// Hands a request's result to `reply`; the caller's reply guards its object.
template <typename Owner, typename T, typename Call>
void deliver(std::shared_ptr<Owner> owner, Call call, SchoolPaymentFlow::Reply<T> reply) {
  // The owner and the call are parameters, so both stay in the coroutine frame until the reply has
  // run, and the request can refer to them for as long as it takes.
  [](std::shared_ptr<Owner> keep, Call start, SchoolPaymentFlow::Reply<T> done) -> QCoro::Task<void> {
    auto pending = start(*keep);
    const ResultError<T> result = co_await std::move(pending);
    done(result);
  }(std::move(owner), std::move(call), std::move(reply));
}

}  // namespace

// The four subscription requests share one SubscriptionApi, while the user refresh has its own
// AuthService. The lambdas hold them by shared_ptr, so they live as long as the Backend or a
// running request needs them.
SchoolPaymentFlow::Backend SchoolPaymentFlow::Backend::standard() {
  auto api = std::make_shared<SubscriptionApi>();
  auto auth = std::make_shared<AuthService>();
  Backend b;
  b.create = [api](QString method, QString scheduleId, std::optional<QString> phone,
                   Reply<CreatedSubscription> reply) {
    deliver<SubscriptionApi, CreatedSubscription>(
        api, [=](SubscriptionApi& a) { return a.create(method, scheduleId, phone); }, std::move(reply));
  };
  // The one request here given a time limit: 10 seconds, equal to the interval between checks.
  b.status = [api](QString id, Reply<SubscriptionStatus> reply) {
    deliver<SubscriptionApi, SubscriptionStatus>(
        api, [=](SubscriptionApi& a) { return a.getStatus(id, kStatusTimeLimit); }, std::move(reply));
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
  return b;
}

SchoolPaymentFlow::SchoolPaymentFlow(QObject* parent)
    : SchoolPaymentFlow(Backend::standard(), std::make_unique<QtPaymentScheduler>(), parent) {}

SchoolPaymentFlow::SchoolPaymentFlow(Backend backend, std::unique_ptr<PaymentScheduler> scheduler,
                                     QObject* parent)
    : QObject(parent), _backend(std::move(backend)), _scheduler(std::move(scheduler)) {}

// The timer callbacks hold a bare this, so they must be cancelled before the object is gone.
SchoolPaymentFlow::~SchoolPaymentFlow() { cancelChecks(); }

ErrorModel SchoolPaymentFlow::emptyPhone() {
  return ErrorModel::titled(QStringLiteral("Phone number required"),
                            QStringLiteral("Enter the M-Pesa number you want to pay from."));
}

ErrorModel SchoolPaymentFlow::cardUnavailable() {
  return ErrorModel::titled(
      QStringLiteral("Pesapal checkout unavailable"),
      QStringLiteral("No redirect URL came back from the gateway. Try M-Pesa instead."));
}

ErrorModel SchoolPaymentFlow::noSubscriptionId() { return CheckoutPayment::notStarted(); }

QStringList SchoolPaymentFlow::liveAttempts() const {
  QStringList out;
  for (const auto& a : _attempts) out << a.subscriptionId;
  return out;
}

// The pointer leads into _attempts and is good only until that vector changes.
SchoolPaymentFlow::Attempt* SchoolPaymentFlow::attempt(const QString& subscriptionId) {
  const auto it = std::find_if(_attempts.begin(), _attempts.end(),
                               [&](const Attempt& a) { return a.subscriptionId == subscriptionId; });
  return it == _attempts.end() ? nullptr : &*it;
}

void SchoolPaymentFlow::openPanel(GroupPriceOption option, PickedScope scope) {
  // The reset has to come first, since it clears _option and _scope.
  backToChooser();
  _option = std::move(option);
  _scope = std::move(scope);
  Q_EMIT changed();
}

void SchoolPaymentFlow::backToChooser() {
  cancelChecks();
  // From here on, answers to the earlier panel's requests no longer match and are dropped.
  // _remaining is not refilled below, so checks made for one panel leave fewer for the next.
  ++_panel;
  _option.reset();
  _scope = {};
  _attempts.clear();
  _outcome.reset();
  _sending = _confirming = _rechecking = _cardStarted = _cardLoading = false;
  _lastPush.reset();
  _unsettledPush.reset();
  _accountNumber.reset();
  _mpesaError.reset();
  _redirectUrl.reset();
  _cardError.reset();
  Q_EMIT changed();
}

// _left is never set back, so this is final for the object. The other displayed fields keep their
// values and changed is not emitted.
void SchoolPaymentFlow::leave() {
  _left = true;
  ++_panel;
  cancelChecks();
}

SchoolPaymentFlow::PayNow SchoolPaymentFlow::payNow(const QString& phoneText) {
  // One M-Pesa action at a time: another click while a push is being sent, confirmed or rechecked
  // does nothing.
  if (_left || !_option || _sending || _confirming || _rechecking) return PayNow::Ignored;
  const QString typed = phoneText.trimmed();
  if (typed.isEmpty()) {
    _mpesaError = emptyPhone();
    Q_EMIT changed();
    return PayNow::EmptyPhone;
  }
  _sending = true;
  _mpesaError.reset();
  Q_EMIT changed();
  // Typing 712000000 gives +254712000000, while text that already starts with + is sent as typed.
  const QString phone = typed.startsWith(QLatin1Char('+')) ? typed : QStringLiteral("+254") + typed;
  if (!_unsettledPush) {
    create(false, phone);
    return PayNow::Started;
  }
  // The last push may still go through: a second one could take the money twice.
  reconcile(*_unsettledPush, [this, phone](const auto& status) { onReconciledBeforePush(status, phone); });
  return PayNow::Started;
}

// The callback may hold a bare this, because it runs only if the object still exists, has been
// neither left nor paid, and is still on the panel the request was sent from.
void SchoolPaymentFlow::reconcile(const QString& subscriptionId,
                                  std::function<void(const ResultError<SubscriptionStatus>&)> then) {
  const quint64 panel = _panel;
  _backend.reconcile(subscriptionId, [self = QPointer<SchoolPaymentFlow>(this), panel,
                                      then = std::move(then)](const auto& status) {
    if (self && !self->_left && !self->_succeeded && self->_panel == panel) then(status);
  });
}

void SchoolPaymentFlow::onReconciledBeforePush(const ResultError<SubscriptionStatus>& status,
                                               const QString& phone) {
  // The earlier push is now known to have failed, so a new one cannot charge twice. _sending stays
  // true until onCreated clears it, which keeps payNow blocked in between.
  if (status.succeeded() && status.value().isFailed()) {
    settleFailed(*_unsettledPush);
    create(false, phone);
    return;
  }
  _sending = false;
  if (status.succeeded() && status.value().isSucceeded()) {
    succeed(*_unsettledPush);
    return;
  }
  // With no final state or no answer, _unsettledPush is kept, so the next payNow reconciles again
  // instead of pushing.
  _mpesaError = status.succeeded() ? CheckoutPayment::lastPaymentUnconfirmed() : status.error();
  Q_EMIT changed();
}

void SchoolPaymentFlow::recheck() {
  if (_left || !canRecheck() || _rechecking) return;
  _rechecking = true;
  _mpesaError.reset();
  Q_EMIT changed();
  reconcile(*_unsettledPush, [this](const auto& status) { onRecheck(status); });
}

// _unsettledPush is cleared only by a final state. After a failed request or a pending answer it
// remains, and recheck can be used again.
void SchoolPaymentFlow::onRecheck(const ResultError<SubscriptionStatus>& status) {
  _rechecking = false;
  if (!status.succeeded()) {
    _mpesaError = status.error();
  } else if (status.value().isSucceeded()) {
    succeed(*_unsettledPush);
    return;
  } else if (status.value().isFailed()) {
    _mpesaError = CheckoutPayment::paymentFailed(status.value().transactionStatus);
    settleFailed(*_unsettledPush);
  } else {
    _mpesaError = CheckoutPayment::stillPending();
  }
  Q_EMIT changed();
}

// The two push fields are cleared only if they name this subscription, so a failed card checkout
// leaves the push alone. Once _unsettledPush is empty, payNow sends a push without reconciling.
void SchoolPaymentFlow::settleFailed(const QString& subscriptionId) {
  std::erase_if(_attempts, [&](const Attempt& a) { return a.subscriptionId == subscriptionId; });
  if (_lastPush == subscriptionId) _lastPush.reset();
  if (_unsettledPush == subscriptionId) _unsettledPush.reset();
}

void SchoolPaymentFlow::openCardTab() {
  if (_left || !_option || _cardStarted) return;
  // _cardStarted stops a reopened tab from creating a second checkout. It stays set even when the
  // create fails, until retryCard or backToChooser lowers it.
  _cardStarted = _cardLoading = true;
  _cardError.reset();
  _redirectUrl.reset();
  Q_EMIT changed();
  create(true, std::nullopt);
}

void SchoolPaymentFlow::retryCard() {
  if (_cardLoading) return;
  _cardStarted = false;
  openCardTab();
}

// _option must be set by now. The panel number is taken at sending time, so onCreated can tell
// whether the answer still belongs to the open panel.
void SchoolPaymentFlow::create(bool card, std::optional<QString> phone) {
  const quint64 panel = _panel;
  _backend.create(card ? QStringLiteral("pesapal") : QStringLiteral("mpesa"), _option->scheduleId,
                  std::move(phone),
                  [self = QPointer<SchoolPaymentFlow>(this), panel, card](const auto& created) {
                    if (self) self->onCreated(panel, card, created);
                  });
}

void SchoolPaymentFlow::onCreated(quint64 panel, bool card, const ResultError<CreatedSubscription>& created) {
  if (_left || panel != _panel) return;
  std::optional<ErrorModel> error;
  if (!created.succeeded())
    error = created.error();
  else if (created.value().id.isEmpty())
    error = noSubscriptionId();
  (card ? _cardLoading : _sending) = false;
  if (error) {
    (card ? _cardError : _mpesaError) = error;
    Q_EMIT changed();
    return;
  }
  const CreatedSubscription& s = created.value();
  // The attempt is added before the redirect URL is looked at, so a card checkout that came back
  // without one is still checked. An id that is already listed is not added twice.
  if (!attempt(s.id)) _attempts.push_back({s.id});
  _outcome.reset();
  if (card) {
    if (s.redirectUrl && !s.redirectUrl->isEmpty())
      _redirectUrl = s.redirectUrl;
    else
      _cardError = cardUnavailable();
  } else {
    _confirming = true;
    _lastPush = s.id;
    _unsettledPush.reset();
    _accountNumber = s.slug;
  }
  Q_EMIT changed();
  stamp(s.id);
  startWithDelay();
}

// Runs after the create and again at each check, so a failed stamp is retried while its attempt is
// live. The two flags prevent a second request while one is pending or after one has worked.
void SchoolPaymentFlow::stamp(const QString& subscriptionId) {
  Attempt* a = attempt(subscriptionId);
  if (!a || a->stamped || a->stamping) return;
  a->stamping = true;
  const quint64 panel = _panel;
  _backend.setScope(subscriptionId, _scope.toApiScope(),
                    [self = QPointer<SchoolPaymentFlow>(this), panel, subscriptionId](const auto& result) {
                      if (!self || self->_panel != panel) return;
                      // Looked up again by id, since _attempts may have grown or shrunk during the
                      // request.
                      Attempt* stamped = self->attempt(subscriptionId);
                      if (!stamped) return;
                      stamped->stamping = false;
                      stamped->stamped = result.succeeded();
                      if (!result.succeeded()) stamped->stampError = result.error();
                    });
}

// Another create starts the 20 second wait afresh. Checks that are already running carry on,
// because startChecks returns when _pollTimer is set.
void SchoolPaymentFlow::startWithDelay() {
  if (_delayTimer) _scheduler->cancel(*_delayTimer);
  _delayTimer = _scheduler->start(kFirstDelay, false, [this] {
    _delayTimer.reset();
    startChecks();
  });
}

void SchoolPaymentFlow::startChecks() {
  if (_pollTimer) return;
  _pollTimer = _scheduler->start(kCheckInterval, true, [this] { tick(); });
}

// The budget counts ticks, not clock time: 600 seconds at 10 per tick give 60 rounds, and the 61st
// tick finds zero and stops. A round costs the same however many attempts it asks about.
void SchoolPaymentFlow::tick() {
  if (_remaining <= std::chrono::seconds::zero()) {
    // The budget is spent: whatever is still confirming has timed out.
    cancelChecks();
    if (!_attempts.empty()) {
      if (_confirming) _mpesaError = CheckoutPayment::confirmationTimedOut();
      _confirming = false;
      // If only card checkouts were made, _lastPush is empty and there is nothing to recheck.
      _unsettledPush = _lastPush;
      finish(Outcome::TimedOut);
    }
    return;
  }
  _remaining -= kCheckCost;
  const quint64 panel = _panel;
  // liveAttempts returns a copy of the ids, so a reply that removes an attempt cannot disturb the
  // loop.
  for (const QString& id : liveAttempts()) {
    stamp(id);
    _backend.status(id, [self = QPointer<SchoolPaymentFlow>(this), panel, id](const auto& status) {
      if (self) self->onStatus(panel, id, status);
    });
  }
}

void SchoolPaymentFlow::onStatus(quint64 panel, const QString& subscriptionId,
                                 const ResultError<SubscriptionStatus>& status) {
  // The attempt test also drops a second answer about a subscription already settled as failed,
  // which can come in when two checks overlap.
  if (_left || _succeeded || panel != _panel || !attempt(subscriptionId)) return;
  // A failure, "pending" or anything but the two final states asks again next time.
  if (!status.succeeded()) return;
  if (status.value().isSucceeded()) {
    succeed(subscriptionId);
    return;
  }
  if (!status.value().isFailed()) return;
  settleFailed(subscriptionId);
  // Another attempt can still be paid, so the checks go on and no outcome is given yet.
  if (!_attempts.empty()) {
    Q_EMIT changed();
    return;
  }
  cancelChecks();
  _confirming = false;
  _mpesaError = CheckoutPayment::paymentFailed(status.value().transactionStatus);
  finish(Outcome::Failed);
}

void SchoolPaymentFlow::succeed(const QString& subscriptionId) {
  _succeeded = true;
  _unsettledPush.reset();
  _lastPush.reset();
  cancelChecks();
  const Attempt* paid = attempt(subscriptionId);
  if (paid && !paid->stamped) {
    Q_EMIT stampFailed(paid->stampError.value_or(ErrorModel::titled(
        QStringLiteral("The subscription's programme could not be recorded."), QString())));
  }
  _outcome = Outcome::Paid;
  Q_EMIT changed();
  refreshUser(2);
}

// triesLeft includes the current try: starting from 2, one failure leads to a call with 1, and a
// failure there reports paid without a user.
void SchoolPaymentFlow::refreshUser(int triesLeft) {
  _backend.refreshUser([self = QPointer<SchoolPaymentFlow>(this), triesLeft](const ResultError<User>& user) {
    if (!self || self->_left) return;
    if (!user.succeeded() && triesLeft > 1) {
      self->refreshUser(triesLeft - 1);
      return;
    }
    // A refresh that failed twice still leaves the screen: the payment went through.
    Q_EMIT self->paid(user.succeeded() ? std::optional<User>(user.value()) : std::nullopt);
    Q_EMIT self->ended(Outcome::Paid);
  });
}

// Clearing the ids makes a repeated call do nothing and allows the timers to be started anew.
void SchoolPaymentFlow::cancelChecks() {
  if (_delayTimer) _scheduler->cancel(*_delayTimer);
  if (_pollTimer) _scheduler->cancel(*_pollTimer);
  _delayTimer.reset();
  _pollTimer.reset();
}

// _outcome is set before the signals, so a listener that reads it sees the new result.
void SchoolPaymentFlow::finish(Outcome outcome) {
  _outcome = outcome;
  Q_EMIT changed();
  Q_EMIT ended(outcome);
}

}  // namespace ovk::admin
