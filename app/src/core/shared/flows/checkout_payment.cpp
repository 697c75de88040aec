/*
 * Joins the student checkout to PaymentCore. standardBackend supplies the core's requests,
 * onCreated starts polling a mobile-money push, and onChecked decides from the answers when the
 * waiting ends. `_pollCount` counts the checks sent for the polled push and `_inFlight` those
 * still unanswered; both start again with each new push, and answers for another id are left out
 * of the count.
 */
#include "core/shared/flows/checkout_payment.h"

#include "core/services/profile_service.h"
#include "core/services/subscription_api.h"

#include <functional>
#include <memory>
#include <utility>

namespace ovk {

namespace {

const QString kMpesa = QStringLiteral("mpesa");
const QString kPesapal = QStringLiteral("pesapal");

using CreateAnswer = PaymentCore::CreateAnswer;

// The profile's qualification for the programme, then the subscription with
// its payment. `stillWanted` is asked between the two, so nothing is created
// for a screen that has gone.
QCoro::Task<CreateAnswer> createFor(std::shared_ptr<ProfileService> profiles,
                                    std::shared_ptr<SubscriptionApi> api, std::function<bool()> stillWanted,
                                    QString profileId, ProgramOption program, QString method, QString planId,
                                    std::optional<QString> phoneNumber) {
  const ResultError<QString> qualification = co_await profiles->setQualifications(profileId, program);
  // `sent` is false here because no subscription was asked for, which lets the core drop the
  // attempt from its ledger.
  if (!qualification.succeeded()) co_return CreateAnswer{false, qualification.failed()};
  if (!stillWanted()) co_return CreateAnswer{false, Failed{ErrorModel{}}};
  const std::optional<QString> qualificationId = qualification.value();
  ResultError<CreatedSubscription> created =
      co_await api->create(method, planId, phoneNumber, qualificationId);
  // `sent` is true even when the request failed: the server may have made the subscription, and
  // the core decides that from the error.
  co_return CreateAnswer{true, std::move(created)};
}

// Hands a request's result to `reply`.
template <typename T>
void deliver(QCoro::Task<T> task, std::function<void(const T&)> reply) {
  // The task and the callback are passed as parameters so that they live in the coroutine frame
  // after this function has returned.
  [](QCoro::Task<T> pending, std::function<void(const T&)> done) -> QCoro::Task<void> {
    const T result = co_await std::move(pending);
    done(result);
  }(std::move(task), std::move(reply));
}

}  // namespace

const QString CheckoutPayment::kEmptyPhone =
    QStringLiteral("Enter the phone number that will receive the STK prompt.");
const QString CheckoutPayment::kNoProfile = QStringLiteral(
    "Open this from the Add Profile flow so we know which profile to attach the subscription to.");

ErrorModel CheckoutPayment::noRedirect() {
  return ErrorModel::titled(QStringLiteral("No redirect URL"),
                            QStringLiteral("Backend created the subscription but didn't return a "
                                           "Pesapal hosted checkout URL. Try again or fall back to "
                                           "M-Pesa."));
}

QString CheckoutPayment::payerOf(const std::optional<QString>& profileId) {
  // The prefix is always there, so orders without a profile share the key "profile:".
  return QStringLiteral("profile:") + profileId.value_or(QString());
}

PaymentCore::Backend CheckoutPayment::standardBackend(const Order& order, Timing timing) {
  auto profiles = std::make_shared<ProfileService>();
  auto api = std::make_shared<SubscriptionApi>();
  PaymentCore::Backend b;
  // The copy capture matters: `order` is a reference here, and the callback runs long after the
  // call that passed it.
  b.create = [=](PaymentMethod method, std::optional<QString> phone, std::function<bool()> stillWanted,
                 std::function<void(CreateAnswer)> reply) {
    // Checked here as well as in payNow, because the card path reaches the backend without passing
    // through that method.
    if (!order.profileId || order.profileId->isEmpty()) {
      reply(CreateAnswer{false,
                         Failed{ErrorModel::titled(QStringLiteral("Profile context missing"), kNoProfile)}});
      return;
    }
    deliver<CreateAnswer>(
        createFor(profiles, api, std::move(stillWanted), *order.profileId, order.program,
                  method == PaymentMethod::Card ? kPesapal : kMpesa, order.plan.id, std::move(phone)),
        std::move(reply));
  };
  b.status = [api, limit = timing.statusTimeLimit](QString id, PaymentCore::Reply<SubscriptionStatus> reply) {
    deliver<ResultError<SubscriptionStatus>>(api->getStatus(id, limit), std::move(reply));
  };
  b.reconcile = [api](QString id, PaymentCore::Reply<SubscriptionStatus> reply) {
    deliver<ResultError<SubscriptionStatus>>(api->reconcile(id), std::move(reply));
  };
  b.list = [api, profileId = order.profileId](PaymentCore::Reply<std::vector<SubscriptionListEntry>> reply) {
    deliver<ResultError<std::vector<SubscriptionListEntry>>>(api->listSubscriptions(profileId),
                                                             std::move(reply));
  };
  return b;
}

CheckoutPayment::CheckoutPayment(Order order, QObject* parent)
    : CheckoutPayment(std::move(order), Timing{}, parent) {}

CheckoutPayment::CheckoutPayment(Order order, Timing timing, QObject* parent)
    : QObject(parent), _order(std::move(order)), _timing(timing) {
  // Built in the body, after `_order` and `_timing` are set. As a child of this object it is still
  // alive when the destructor calls leave().
  _core = new PaymentCore(payerOf(_order.profileId), standardBackend(_order, _timing), {noRedirect()},
                          {_timing.lateCreateGrace}, this);
  _pollTimer.setInterval(_timing.pollInterval);
  connect(&_pollTimer, &QTimer::timeout, this, &CheckoutPayment::pollStatus);
  connect(_core, &PaymentCore::changed, this, &CheckoutPayment::changed);
  connect(_core, &PaymentCore::created, this, &CheckoutPayment::onCreated);
  connect(_core, &PaymentCore::checked, this, &CheckoutPayment::onChecked);
  // The timer is stopped before the signal goes on, so listeners find no check due for a push that
  // is paid or failed.
  connect(_core, &PaymentCore::ended, this, [this](Outcome outcome) {
    if (outcome == Outcome::Paid || outcome == Outcome::Failed) stopPolling();
    Q_EMIT ended(outcome);
  });
  connect(_core, &PaymentCore::paid, this, [this] { Q_EMIT paid(); });
}

CheckoutPayment::~CheckoutPayment() { leave(); }

void CheckoutPayment::leave() {
  _pollTimer.stop();
  _core->leave();
}

CheckoutPayment::PayNow CheckoutPayment::payNow(const QString& typedPhone) {
  // Tested before the input, so a press during a request gives no message about the phone or the
  // profile.
  if (_core->left() || sending() || confirming() || rechecking()) return PayNow::Ignored;
  if (typedPhone.trimmed().isEmpty()) return PayNow::EmptyPhone;
  // Stops here, before the core is asked, so an order without a profile puts no push into the
  // ledger.
  if (!_order.profileId || _order.profileId->isEmpty()) return PayNow::NoProfile;
  switch (_core->payNow(typedPhone)) {
    case PaymentCore::PayNow::Started:
      // Forgetting the old push makes onChecked drop its late answers while the new one is being
      // created.
      _polled.reset();
      _pollCount = 0;
      return PayNow::Started;
    case PaymentCore::PayNow::InvalidPhone:
      return PayNow::InvalidPhone;
    case PaymentCore::PayNow::EmptyPhone:
      return PayNow::EmptyPhone;
    case PaymentCore::PayNow::Ignored:
      break;
  }
  return PayNow::Ignored;
}

void CheckoutPayment::recheck() { _core->recheck(); }

void CheckoutPayment::startCardCheckout(const QString& typedPhone) { _core->openCardTab(typedPhone); }

void CheckoutPayment::retryCard(const QString& typedPhone) { _core->retryCard(typedPhone); }

void CheckoutPayment::onCreated(PaymentMethod method, const QString& subscriptionId) {
  // Card payments are made on their page; only a push is polled.
  if (method != PaymentMethod::MobileMoney) return;
  _polled = subscriptionId;
  _pollCount = 0;
  _inFlight = 0;
  // The timer's first tick comes one interval later, so the direct call below makes the first
  // check. With the defaults, 30 checks go out at 0, 3, 6 and so on up to 87 seconds.
  _pollTimer.start(_timing.pollInterval);
  pollStatus();
}

void CheckoutPayment::pollStatus() {
  // The cap is tested again here, although the timer is stopped at the 30th check, so a tick
  // beyond it sends nothing.
  if (_core->left() || !_polled || _pollCount >= kMaxPolls) return;
  ++_pollCount;
  if (_pollCount >= kMaxPolls) _pollTimer.stop();
  // Counted before the check is sent, so the answer finds itself included whenever it arrives.
  ++_inFlight;
  _core->check(*_polled);
  Q_EMIT changed();
}

void CheckoutPayment::stopPolling() { _pollTimer.stop(); }

void CheckoutPayment::onChecked(const QString& subscriptionId,
                                const ResultError<SubscriptionStatus>& status) {
  // An empty `_polled` matches no id, so this also drops answers that come between two pushes.
  if (subscriptionId != _polled) return;
  // Answers may overlap: with the cap reached and two checks out, the first answer takes this from
  // 2 to 1 and decides nothing, the second takes it to 0 and is the last.
  --_inFlight;
  // The last check of a capped push decides how it ends.
  const bool lastAnswer = _pollCount >= kMaxPolls && _inFlight == 0;
  if (status.succeeded()) {
    const SubscriptionStatus& s = status.value();
    // Paid and failed answers are the core's to handle. A pending one ends the wait when the
    // server says to stop polling or when no further answer is due.
    if (!s.isSucceeded() && !s.isFailed() && (!s.pollingShouldContinue || lastAnswer)) {
      stopPolling();
      _core->endConfirmation(PaymentCore::confirmationTimedOut(), Outcome::TimedOut);
    }
    return;
  }
  // A failing check is ignored until the last one is in.
  if (lastAnswer) _core->endConfirmation(status.error(), Outcome::Error);
}

}  // namespace ovk
