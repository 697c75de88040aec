/*
 * Runs the payment of one order along two independent paths. The M-Pesa path goes from payNow()
 * through push() and onCreated() to polling, where onStatus() or a manual recheck() leads to
 * finish(). The card path asks for a subscription with a redirect URL and stops there. Every
 * request carries the number of the attempt that sent it, and answers for an older attempt are
 * dropped. An M-Pesa attempt that ends without a clear result stays in _unsettled, and the next
 * payNow() must settle it before anything new is sent. Leaving is final for both paths.
 */
#include "shared/flows/checkout_payment.h"

#include "shared/helpers/continue_with.h"

#include <QPointer>

#include <functional>
#include <utility>

namespace ovk {

namespace {

const QString kMpesa = QStringLiteral("mpesa");
const QString kPesapal = QStringLiteral("pesapal");
const QString kPrefix = QStringLiteral("+254");

// The profile's qualification for the programme, then the subscription with
// its payment. `stillWanted` is asked between the two, so nothing is created
// for a screen that has gone or an attempt that was replaced.
QCoro::Task<ResultError<CreatedSubscription>> createFor(std::shared_ptr<ProfileService> profiles,
                                                        std::shared_ptr<SubscriptionApi> api,
                                                        std::function<bool()> stillWanted, QString profileId,
                                                        ProgramOption program, QString method, QString planId,
                                                        std::optional<QString> phoneNumber) {
  // The arguments are values and shared pointers held by the coroutine frame, so this can finish
  // after the CheckoutPayment that started it is destroyed.
  const ResultError<QString> qualification = co_await profiles->setQualifications(profileId, program);
  if (!qualification.succeeded()) co_return qualification.failed();
  // The blank error is never shown: attempt numbers only grow and _left is never cleared, so an
  // answer that is unwanted here is still unwanted when onCreated() or onCardCreated() gets it.
  if (!stillWanted()) co_return Failed{ErrorModel{}};
  const std::optional<QString> qualificationId = qualification.value();
  const ResultError<CreatedSubscription> created =
      co_await api->create(method, planId, phoneNumber, qualificationId);
  co_return created;
}

}  // namespace

const QString CheckoutPayment::kEmptyPhone =
    QStringLiteral("Enter the phone number that will receive the STK prompt.");
const QString CheckoutPayment::kNoProfile = QStringLiteral(
    "Open this from the Add Profile flow so we know which profile to attach the subscription to.");

CheckoutPayment::CheckoutPayment(Order order, QObject* parent)
    : CheckoutPayment(std::move(order), Timing{}, parent) {}

CheckoutPayment::CheckoutPayment(Order order, Timing timing, QObject* parent)
    : QObject(parent),
      _order(std::move(order)),
      _timing(timing),
      _profiles(std::make_shared<ProfileService>()),
      _api(std::make_shared<SubscriptionApi>()) {
  _pollTimer.setInterval(_timing.pollInterval);
  connect(&_pollTimer, &QTimer::timeout, this, &CheckoutPayment::pollStatus);
}

CheckoutPayment::~CheckoutPayment() { leave(); }

ErrorModel CheckoutPayment::paymentFailed(const std::optional<QString>& transactionStatus) {
  const QString message =
      transactionStatus && !transactionStatus->isEmpty()
          ? QStringLiteral("The provider rejected the payment (transaction ") % *transactionStatus %
                QStringLiteral("). Try again or change the subscription plan.")
          : QStringLiteral("The provider rejected the payment. Try again or change the subscription plan.");
  return ErrorModel::titled(QStringLiteral("Payment failed"), message);
}

ErrorModel CheckoutPayment::confirmationTimedOut() {
  return ErrorModel::titled(
      QStringLiteral("Confirmation timed out"),
      QStringLiteral(
          "We didn't hear back from M-Pesa in time. Check your phone for the prompt and try again."));
}

ErrorModel CheckoutPayment::stillPending() {
  return ErrorModel::titled(
      QStringLiteral("Still pending"),
      QStringLiteral("M-Pesa still hasn't confirmed the payment. Approve the STK prompt "
                     "on your phone if it's open, or tap Recheck again in a moment."));
}

ErrorModel CheckoutPayment::lastPaymentUnconfirmed() {
  return ErrorModel::titled(
      QStringLiteral("Your last payment is still being confirmed"),
      QStringLiteral("It may still go through, so nothing was sent. Approve the STK prompt on your phone "
                     "if it's open, or tap Recheck in a moment; you can pay again once it has failed."));
}

ErrorModel CheckoutPayment::notStarted() {
  return ErrorModel::titled(QStringLiteral("The payment could not be started. Try again."), QString());
}

void CheckoutPayment::leave() {
  // Nothing clears this flag again, so the object cannot be reused, and answers that arrive later
  // are ignored.
  _left = true;
  _pollTimer.stop();
}

CheckoutPayment::PayNow CheckoutPayment::payNow(const QString& phoneDigits) {
  // One action at a time: a second press while sending, confirming or rechecking changes nothing.
  // The checks on input also come before any reset, so a refused press keeps the last error and
  // subscription.
  if (_left || _sending || _confirming || _rechecking) return PayNow::Ignored;
  const QString digits = phoneDigits.trimmed();
  if (digits.isEmpty()) return PayNow::EmptyPhone;
  if (!_order.profileId || _order.profileId->isEmpty()) return PayNow::NoProfile;

  // The new number disowns answers still on their way, which is why _inFlight can restart at 0: a
  // late answer returns before it is counted down.
  const quint64 attempt = ++_attempt;
  _sending = true;
  _mpesaError.reset();
  _subscriptionId.reset();
  _checkoutRequestId.reset();
  _outcome.reset();
  _failedError.reset();
  _pollCount = 0;
  _inFlight = 0;
  Q_EMIT changed();

  const QString phoneNumber = kPrefix + digits;
  if (!_unsettled) {
    push(attempt, phoneNumber);
    return PayNow::Started;
  }
  // The last attempt ended without a final state: it may have been paid
  // since, and a second push would take the money twice.
  const QString earlier = _unsettled->subscriptionId;
  // _unsettled stays set while this is asked, and _sending stays true, so another press cannot
  // slip past it.
  continueWith(this, _api->reconcile(earlier),
               [attempt, phoneNumber](CheckoutPayment& self, const auto& status) {
                 self.onReconciledBeforePush(attempt, phoneNumber, status);
               });
  return PayNow::Started;
}

void CheckoutPayment::onReconciledBeforePush(quint64 attempt, QString phoneNumber,
                                             const ResultError<SubscriptionStatus>& status) {
  if (_left || attempt != _attempt) return;
  if (status.succeeded() && status.value().isFailed()) {
    // Settled as failed: nothing can be taken twice now.
    _unsettled.reset();
    push(attempt, std::move(phoneNumber));
    return;
  }
  // Paid meanwhile, still pending or unknown: no new push; the last
  // subscription is shown again so Recheck can ask about it.
  _sending = false;
  // payNow() cleared these ids; with them back, finish() can mark the payment as unsettled again
  // if the answer is unclear, and the next press asks once more.
  _subscriptionId = _unsettled->subscriptionId;
  _checkoutRequestId = _unsettled->checkoutRequestId;
  if (!status.succeeded()) {
    finish(Outcome::Error, status.error());
  } else if (status.value().isSucceeded()) {
    finish(Outcome::Paid, std::nullopt);
  } else {
    finish(Outcome::TimedOut, lastPaymentUnconfirmed());
  }
}

void CheckoutPayment::push(quint64 attempt, QString phoneNumber) {
  // The QPointer turns null when this object is destroyed, so the coroutine can ask the question
  // without touching freed memory.
  QPointer<CheckoutPayment> guard(this);
  std::function<bool()> stillWanted = [guard, attempt] {
    return guard && !guard->_left && guard->_attempt == attempt;
  };
  auto task = createFor(_profiles, _api, std::move(stillWanted), *_order.profileId, _order.program, kMpesa,
                        _order.plan.id, std::move(phoneNumber));
  continueWith(this, std::move(task),
               [attempt](CheckoutPayment& self, const auto& created) { self.onCreated(attempt, created); });
}

void CheckoutPayment::onCreated(quint64 attempt, const ResultError<CreatedSubscription>& created) {
  if (_left || attempt != _attempt) return;
  _sending = false;
  if (!created.succeeded()) {
    finish(Outcome::Error, created.error());
    return;
  }
  // Without an id there is nothing to ask about: never polled.
  if (created.value().id.isEmpty()) {
    finish(Outcome::Error, notStarted());
    return;
  }
  // These are set before polling starts, because pollStatus() does nothing without an id and
  // onStatus() ends a pending attempt only while _confirming is true.
  _confirming = true;
  _pollCount = 0;
  _subscriptionId = created.value().id;
  _checkoutRequestId = created.value().checkoutRequestId;
  Q_EMIT changed();
  startPolling();
}

void CheckoutPayment::startPolling() {
  if (_left) return;
  // The first check goes out at once and the timer sends the rest. pollStatus() stops the timer at
  // the cap, so the timer must be started first.
  _pollTimer.start(_timing.pollInterval);
  pollStatus();
}

void CheckoutPayment::pollStatus() {
  if (_left || !_subscriptionId || _pollCount >= kMaxPolls) return;
  ++_pollCount;
  if (_pollCount >= kMaxPolls) _pollTimer.stop();
  ++_inFlight;
  continueWith(
      this, _api->getStatus(*_subscriptionId, _timing.statusTimeLimit),
      [attempt = _attempt](CheckoutPayment& self, const auto& status) { self.onStatus(attempt, status); });
  Q_EMIT changed();
}

void CheckoutPayment::stopPolling() {
  _pollTimer.stop();
  _confirming = false;
}

void CheckoutPayment::onStatus(quint64 attempt, const ResultError<SubscriptionStatus>& status) {
  if (_left || attempt != _attempt) return;
  // Checks can overlap and answers can arrive out of order. Suppose the cap were 3: if answers 1
  // and 3 are in but 2 is not, _inFlight is 1 and the attempt goes on; the answer to 2 is then the
  // last.
  --_inFlight;
  // The last check of a capped attempt decides how it ends.
  const bool lastAnswer = _pollCount >= kMaxPolls && _inFlight == 0;
  if (status.succeeded()) {
    const SubscriptionStatus& s = status.value();
    if (s.isSucceeded()) {
      // This counts even after a timeout or an error of the same attempt, so a payment that is
      // confirmed late still ends as paid.
      finish(Outcome::Paid, std::nullopt);
    } else if (s.isFailed()) {
      // Overlapping checks may each report the failure; only the first is announced.
      if (!_failedError) finish(Outcome::Failed, paymentFailed(s.transactionStatus));
    } else if (_confirming && (!s.pollingShouldContinue || lastAnswer)) {
      // The server asked to stop, or the cap is used up, with the payment still pending. Once
      // _confirming is false, a late pending answer changes nothing.
      finish(Outcome::TimedOut, confirmationTimedOut());
    }
    return;
  }
  // A failing check is ignored until the last one is in.
  if (_confirming && lastAnswer) finish(Outcome::Error, status.error());
}

void CheckoutPayment::recheck() {
  // No id means nothing was created to ask about. Polling is not stopped, so both can be asking at
  // once.
  if (_left || _rechecking || !_subscriptionId) return;
  _rechecking = true;
  _mpesaError.reset();
  Q_EMIT changed();
  continueWith(
      this, _api->reconcile(*_subscriptionId),
      [attempt = _attempt](CheckoutPayment& self, const auto& status) { self.onRecheck(attempt, status); });
}

void CheckoutPayment::onRecheck(quint64 attempt, const ResultError<SubscriptionStatus>& status) {
  if (_left || attempt != _attempt) return;
  _rechecking = false;
  if (status.succeeded() && status.value().isSucceeded()) {
    finish(Outcome::Paid, std::nullopt);
    return;
  }
  if (status.succeeded() && status.value().isFailed()) {
    // Unlike in onStatus(), a failure is announced again here, since recheck() cleared the error.
    finish(Outcome::Failed, paymentFailed(status.value().transactionStatus));
    return;
  }
  if (_confirming) {
    // Polling is still deciding; Recheck does not end it.
    Q_EMIT changed();
    return;
  }
  if (_failedError) {
    // The server already said "failed" for this attempt; that stays.
    _mpesaError = _failedError;
    Q_EMIT changed();
    return;
  }
  // Both outcomes keep the payment unsettled, so paying again starts with a reconcile.
  finish(status.succeeded() ? Outcome::TimedOut : Outcome::Error,
         status.succeeded() ? stillPending() : status.error());
}

void CheckoutPayment::finish(Outcome outcome, std::optional<ErrorModel> error) {
  stopPolling();
  _outcome = outcome;
  if (outcome == Outcome::Paid) {
    // Everything after the first success is ignored: one navigation.
    _unsettled.reset();
    _sending = _rechecking = false;
    // This comes before the signals so that calls made from their slots are refused too.
    _left = true;
    Q_EMIT changed();
    Q_EMIT ended(outcome);
    Q_EMIT paid();
    return;
  }
  _mpesaError = std::move(error);
  // recheck() clears _mpesaError, so this copy is what onRecheck() puts back.
  if (outcome == Outcome::Failed) _failedError = _mpesaError;
  const bool unsettled = outcome == Outcome::TimedOut || outcome == Outcome::Error;
  // An attempt that got no id, such as a failed creation, cannot be reconciled, so the next press
  // sends directly.
  if (unsettled && _subscriptionId)
    _unsettled = Unsettled{*_subscriptionId, _checkoutRequestId};
  else
    _unsettled.reset();
  Q_EMIT changed();
  Q_EMIT ended(outcome);
}

void CheckoutPayment::startCardCheckout(const QString& phoneDigits) {
  // _cardStarted stays true after success and failure alike, so repeated calls do not create a
  // second subscription; only retryCard() clears it.
  if (_left || _cardStarted) return;
  const quint64 start = ++_cardStart;
  _cardStarted = true;
  _cardLoading = true;
  _cardError.reset();
  _redirectUrl.reset();
  Q_EMIT changed();
  if (!_order.profileId || _order.profileId->isEmpty()) {
    _cardLoading = false;
    _cardError = ErrorModel::titled(QStringLiteral("Profile context missing"), kNoProfile);
    Q_EMIT changed();
    return;
  }
  const QString digits = phoneDigits.trimmed();
  std::optional<QString> phoneNumber;
  // The phone number is optional for a card: blank input leaves it out and is no error.
  if (!digits.isEmpty()) phoneNumber = kPrefix + digits;
  QPointer<CheckoutPayment> guard(this);
  std::function<bool()> stillWanted = [guard, start] {
    return guard && !guard->_left && guard->_cardStart == start;
  };
  auto task = createFor(_profiles, _api, std::move(stillWanted), *_order.profileId, _order.program, kPesapal,
                        _order.plan.id, std::move(phoneNumber));
  continueWith(this, std::move(task),
               [start](CheckoutPayment& self, const auto& created) { self.onCardCreated(start, created); });
}

void CheckoutPayment::onCardCreated(quint64 start, const ResultError<CreatedSubscription>& created) {
  if (_left || start != _cardStart) return;
  _cardLoading = false;
  if (!created.succeeded()) {
    _cardError = created.error();
  } else if (!created.value().redirectUrl || created.value().redirectUrl->isEmpty()) {
    _cardError = ErrorModel::titled(QStringLiteral("No redirect URL"),
                                    QStringLiteral("Backend created the subscription but didn't return a "
                                                   "Pesapal hosted checkout URL. Try again or fall back to "
                                                   "M-Pesa."));
  } else {
    _redirectUrl = created.value().redirectUrl;
  }
  Q_EMIT changed();
}

void CheckoutPayment::retryCard(const QString& phoneDigits) {
  if (_left) return;
  // Clearing the flag allows a restart even while one is loading; the raised _cardStart then makes
  // the older request's answer void.
  _cardStarted = false;
  startCardCheckout(phoneDigits);
}

}  // namespace ovk
