/*
 * Creates payments through a Backend of callbacks and keeps each attempt in a ledger shared
 * through AppEnv, keyed by payer. Before a create, settleThen clears up the payer's open attempts:
 * recordList matches unanswered creates with listed subscriptions, then reconcileNext asks about
 * the known ids one by one. The create follows only if nothing blocks it. Answers go into the
 * ledger first and then into the panel's state, provided the core lives, has not left and, unless
 * the answer is a payment, still has the same `_panel` number.
 */
#include "core/shared/flows/payment_core.h"

#include "core/json/iso_date.h"
#include "core/platform/clock/clock.h"
#include "core/platform/phone/phone_numbers.h"
#include "core/platform/scope/app_env.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace ovk {

namespace {

const QString kRegion = QStringLiteral("KE");

// The server answered and made nothing: a refusal with a client status. A
// server fault may come after the subscription was made, so it is no refusal.
bool refusedCreate(const ErrorModel& error) {
  // A 422 with a known outcome is a refusal; a 500, or an error without a code, is not, and its
  // attempt stays open.
  return error.code && *error.code >= 400 && *error.code < 500 && !error.outcomeUnknown();
}

bool endedUnpaid(const QString& listedStatus) {
  // Case is ignored. A status not named here counts as live, so an unfamiliar word keeps the
  // attempt open and does not free a second create.
  const QString s = listedStatus.toLower();
  return s == QLatin1String("failed") || s == QLatin1String("cancelled") || s == QLatin1String("canceled");
}

// A create's answer, in the ledger (whether or not its screen still lives).
void recordCreate(PaymentLedger& ledger, const QString& payer, quint64 serial,
                  const PaymentCore::CreateAnswer& answer, std::chrono::milliseconds grace) {
  PaymentLedger::Attempt* attempt = ledger.find(payer, serial);
  // The attempt can be gone already: a list may have matched it and a reconcile settled it before
  // the create's own answer came.
  if (!attempt) return;
  if (!answer.sent || (!answer.result.succeeded() && refusedCreate(answer.result.error()))) {
    ledger.remove(payer, serial);
    return;
  }
  if (answer.result.succeeded() && !answer.result.value().id.isEmpty()) {
    const CreatedSubscription& s = answer.result.value();
    attempt->unknown = false;
    attempt->subscriptionId = s.id;
    attempt->slug = s.slug;
    attempt->checkoutRequestId = s.checkoutRequestId;
    attempt->pageShown = s.redirectUrl && !s.redirectUrl->isEmpty();
    // Marks the subscription as accounted for, so recordList does not give it to another
    // unanswered create.
    ledger.knownIds(payer).insert(s.id);
    // A card subscription without its page can take no money.
    if (attempt->method == PaymentMethod::Card && !attempt->pageShown) ledger.remove(payer, serial);
    return;
  }
  // No usable answer, which includes a success without an id. The attempt stays unknown, and the
  // time in which it may still land starts now.
  attempt->landsNoLaterThan = QDeadlineTimer(grace);
}

// The payer's list, in the ledger: each unanswered create takes the live
// subscriptions made since it went out that nothing else accounts for (their
// reconciles decide); with none, it is settled once it can no longer land.
void recordList(PaymentLedger& ledger, const QString& payer,
                const ResultError<std::vector<SubscriptionListEntry>>& list) {
  // An unreadable list proves nothing, so the unknown attempts stay and go on blocking.
  if (!list.succeeded()) return;
  QSet<QString>& known = ledger.knownIds(payer);
  // Serials are collected first because the loop below adds and removes attempts, which must not
  // happen while iterating over them.
  std::vector<quint64> unknown;
  for (const auto& a : ledger.attempts(payer))
    if (a.unknown) unknown.push_back(a.serial);
  for (const quint64 serial : unknown) {
    PaymentLedger::Attempt* attempt = ledger.find(payer, serial);
    if (!attempt) continue;
    // The start is moved back by the slack to allow for clocks that differ. If the slack were 60
    // seconds, a create sent at 12:00:00 would match entries made from 11:59:00 on.
    const QDateTime since = attempt->sentAt.addSecs(
        -std::chrono::duration_cast<std::chrono::seconds>(PaymentCore::kClockSlack).count());
    std::vector<const SubscriptionListEntry*> live;
    for (const SubscriptionListEntry& entry : list.value()) {
      if (entry.id.isEmpty() || known.contains(entry.id)) continue;
      // An entry without a creation time is kept as a candidate, since it cannot be ruled out.
      if (entry.createdAt && json::toQDateTime(*entry.createdAt) < since) continue;
      // One that ended unpaid takes no money, whosever it was.
      if (endedUnpaid(entry.status)) continue;
      // Claimed at once, so the next unknown attempt in this same pass cannot take the same
      // subscription.
      known.insert(entry.id);
      live.push_back(&entry);
    }
    if (live.empty()) {
      // Without a match the attempt goes only after its grace has run out; until then it stays
      // unknown and blocks.
      if (attempt->landsNoLaterThan.hasExpired()) ledger.remove(payer, serial);
      continue;
    }
    // Copied out because the push_back below may relocate the attempts; `attempt` must not be used
    // after it.
    const PaymentMethod method = attempt->method;
    attempt->unknown = false;
    // With live entries A, B and C this attempt takes A, while B and C get attempts of their own.
    // A later unknown attempt then finds none of them left.
    attempt->subscriptionId = live.front()->id;
    attempt->slug = live.front()->slug;
    // More than one: every one of them may take money until settled.
    for (std::size_t i = 1; i < live.size(); ++i) {
      PaymentLedger::Attempt more;
      more.serial = ledger.nextSerial();
      more.method = method;
      more.unknown = false;
      more.subscriptionId = live[i]->id;
      more.slug = live[i]->slug;
      ledger.attempts(payer).push_back(std::move(more));
    }
  }
}

// A status answer, in the ledger; true when it made the attempt paid.
bool recordStatus(PaymentLedger& ledger, const QString& payer, const QString& subscriptionId,
                  const ResultError<SubscriptionStatus>& status) {
  if (!status.succeeded()) return false;
  const PaymentLedger::Attempt* attempt = ledger.findById(payer, subscriptionId);
  // An attempt already settled gives false even for a paid answer, so one payment is reported once
  // although several checks may bring the news.
  if (!attempt) return false;
  const bool paid = status.value().isSucceeded();
  // A pending answer leaves the attempt in place; only paid or failed settles it.
  if (paid || status.value().isFailed()) ledger.remove(payer, attempt->serial);
  return paid;
}

}  // namespace

// ---- PaymentLedger ----------------------------------------------------------

PaymentLedger::Attempt* PaymentLedger::find(const QString& payer, quint64 serial) {
  for (Attempt& a : attempts(payer))
    if (a.serial == serial) return &a;
  return nullptr;
}

// An attempt that has no id yet matches nothing here and can be found by its serial only.
PaymentLedger::Attempt* PaymentLedger::findById(const QString& payer, const QString& subscriptionId) {
  for (Attempt& a : attempts(payer))
    if (a.subscriptionId == subscriptionId) return &a;
  return nullptr;
}

// Pointers obtained from find or findById must not be used after this call.
void PaymentLedger::remove(const QString& payer, quint64 serial) {
  std::erase_if(attempts(payer), [serial](const Attempt& a) { return a.serial == serial; });
}

// A known card attempt alone does not block, as its money is paid on the checkout page. A push, or
// an unanswered create of either method, does.
bool PaymentLedger::blocksNewCreate(const QString& payer) const {
  const auto it = _payers.find(payer);
  if (it == _payers.end()) return false;
  return std::any_of(it->second.attempts.begin(), it->second.attempts.end(),
                     [](const Attempt& a) { return a.unknown || a.method == PaymentMethod::MobileMoney; });
}

// ---- PaymentCore ------------------------------------------------------------

const QString PaymentCore::kInvalidPhone =
    QStringLiteral("Enter a Kenyan mobile number, such as 712345678 or 0712345678.");

PaymentCore::PaymentCore(QString payer, Backend backend, Texts texts, Timing timing, QObject* parent)
    : QObject(parent),
      _payer(std::move(payer)),
      _backend(std::move(backend)),
      _texts(std::move(texts)),
      _timing(timing),
      _ledger(ledger()) {
  // Needs `_ledger`, and picks up what an earlier screen of the same payer left open.
  showOpenAttempts();
}

PaymentCore::~PaymentCore() { leave(); }

std::shared_ptr<PaymentLedger> PaymentCore::ledger() { return AppEnv::shared<PaymentLedger>(); }

std::optional<QString> PaymentCore::phoneNumber(const QString& typed) {
  return PhoneNumbers::mobileE164(kRegion, typed);
}

ErrorModel PaymentCore::paymentFailed(const std::optional<QString>& transactionStatus) {
  const QString message =
      transactionStatus && !transactionStatus->isEmpty()
          ? QStringLiteral("The provider rejected the payment (transaction ") % *transactionStatus %
                QStringLiteral("). Try again or change the subscription plan.")
          : QStringLiteral("The provider rejected the payment. Try again or change the subscription plan.");
  return ErrorModel::titled(QStringLiteral("Payment failed"), message);
}

ErrorModel PaymentCore::confirmationTimedOut() {
  return ErrorModel::titled(
      QStringLiteral("Confirmation timed out"),
      QStringLiteral(
          "We didn't hear back from M-Pesa in time. Check your phone for the prompt and try again."));
}

ErrorModel PaymentCore::stillPending() {
  return ErrorModel::titled(
      QStringLiteral("Still pending"),
      QStringLiteral("M-Pesa still hasn't confirmed the payment. Approve the STK prompt "
                     "on your phone if it's open, or tap Recheck again in a moment."));
}

ErrorModel PaymentCore::lastPaymentUnconfirmed() {
  return ErrorModel::titled(
      QStringLiteral("Your last payment is still being confirmed"),
      QStringLiteral("It may still go through, so nothing was sent. Approve the STK prompt on your phone "
                     "if it's open, or tap Recheck in a moment; you can pay again once it has failed."));
}

ErrorModel PaymentCore::createUnanswered() {
  return ErrorModel::titled(
      QStringLiteral("Your payment may still be on its way"),
      QStringLiteral(
          "The server did not answer in time, so we can't tell whether the payment started. "
          "If a prompt reaches your phone, approve it. Tap Recheck payment before you pay again."));
}

ErrorModel PaymentCore::createUnderWay() {
  return ErrorModel::titled(
      QStringLiteral("Your last payment is still being sent"),
      QStringLiteral("We are still waiting for the server's answer, so nothing else was sent. If a prompt "
                     "reaches your phone, approve it. Tap Recheck payment in a moment."));
}

ErrorModel PaymentCore::cardCreateUnanswered() {
  return ErrorModel::titled(
      QStringLiteral("The card checkout may have started"),
      QStringLiteral("The server did not answer in time. Tap Try again: we ask the server first, "
                     "then open a checkout page."));
}

ErrorModel PaymentCore::lastPaymentUnchecked() {
  return ErrorModel::titled(
      QStringLiteral("Your last payment could not be checked"),
      QStringLiteral("It may still go through, so nothing was sent. Check your connection and tap "
                     "Recheck payment in a moment."));
}

ErrorModel PaymentCore::lastPaymentNotArrived() {
  return ErrorModel::titled(
      QStringLiteral("Your last payment has not reached us yet"),
      QStringLiteral("It may still arrive, so nothing was sent. If a prompt reaches your phone, approve "
                     "it; otherwise tap Recheck payment in a minute."));
}

ErrorModel PaymentCore::lastPaymentNeverMade() {
  return ErrorModel::titled(QStringLiteral("Your last payment never started"),
                            QStringLiteral("Nothing was taken. You can pay now."));
}

ErrorModel PaymentCore::pushStillOpen() {
  return ErrorModel::titled(
      QStringLiteral("An M-Pesa payment is still being confirmed"),
      QStringLiteral("Approve the prompt on your phone, or wait until it has failed before paying by card. "
                     "Tap Try again to check."));
}

ErrorModel PaymentCore::paymentReceived() {
  ErrorModel model = ErrorModel::titled(QStringLiteral("Payment received"),
                                        QStringLiteral("Thank you. The subscription is active now."));
  model.type = CustomSnackBarType::success();
  return model;
}

bool PaymentCore::canRecheck() const {
  // The panel's own push keeps its id after it ended, so it can be rechecked even when the ledger
  // holds nothing more.
  return !_sending && !_paid && (_push.id.has_value() || _ledger->blocksNewCreate(_payer));
}

// Holds card and mobile-money attempts alike. Unanswered creates have no id to ask about and are
// left out, so an empty list does not mean that nothing is open.
QStringList PaymentCore::openIds() const {
  QStringList ids;
  for (const auto& a : _ledger->attempts(_payer))
    if (a.subscriptionId) ids << *a.subscriptionId;
  return ids;
}

void PaymentCore::showOpenAttempts() {
  if (!_ledger->blocksNewCreate(_payer)) return;
  for (const auto& a : _ledger->attempts(_payer)) {
    if (a.method != PaymentMethod::MobileMoney || !a.subscriptionId) continue;
    // The first push with an id becomes the panel's push. The last value is true when the attempt
    // was not made by this panel.
    _push = {a.subscriptionId, a.slug, a.checkoutRequestId, a.serial, !_madeHere.contains(a.serial)};
    break;
  }
  // Set even when no push was found above, since an unanswered create blocks too.
  _mpesaError = blockedBecause(false);
}

void PaymentCore::reset() {
  // Raised first, so answers to requests of the old panel still reach the ledger but, unless they
  // report a payment, leave the new panel alone.
  ++_panel;
  _sending = _confirming = _rechecking = _settling = false;
  _cardStarted = _cardLoading = false;
  _push = {};
  _madeHere.clear();
  _mpesaError.reset();
  _failedPush.reset();
  _phoneError.reset();
  _outcome.reset();
  _redirectUrl.reset();
  _cardError.reset();
  _reconcileError.reset();
  _listUnreadable = false;
  // Runs after the clearing, so attempts still open in the ledger show up again on the fresh
  // panel.
  showOpenAttempts();
  Q_EMIT changed();
}

void PaymentCore::leave() {
  // The destructor calls this too; the flag keeps a screen that left earlier from asking a second
  // time.
  if (_left) return;
  _left = true;
  ++_panel;
  if (_paid) return;
  // An attempt that may yet be paid is asked about once more: the ledger,
  // and through it the app, learns of a payment made after the screen went.
  for (const QString& id : openIds()) {
    // The callback holds the ledger and the payer, not this object, which may be destroyed before
    // the answer.
    _backend.status(id,
                    [ledger = _ledger, payer = _payer, id](const ResultError<SubscriptionStatus>& status) {
                      if (recordStatus(*ledger, payer, id, status)) Q_EMIT ledger->paidAfterLeaving(payer);
                    });
  }
}

void PaymentCore::showMpesaError(ErrorModel error) {
  _mpesaError = std::move(error);
  Q_EMIT changed();
}

PaymentCore::PayNow PaymentCore::payNow(const QString& typedPhone) {
  // Any request under way makes the press count for nothing, a card checkout included, as two
  // creates at once could both take money.
  if (_left || _paid || _sending || _confirming || _rechecking || _settling || _cardLoading)
    return PayNow::Ignored;
  if (typedPhone.trimmed().isEmpty()) {
    _phoneError.reset();
    Q_EMIT changed();
    return PayNow::EmptyPhone;
  }
  const std::optional<QString> phone = phoneNumber(typedPhone);
  if (!phone) {
    _phoneError = kInvalidPhone;
    Q_EMIT changed();
    return PayNow::InvalidPhone;
  }
  _phoneError.reset();
  // Set before settling starts, so a second press is ignored during the ledger's requests as well
  // as during the create.
  _sending = true;
  _mpesaError.reset();
  _failedPush.reset();
  _outcome.reset();
  _push = {};
  Q_EMIT changed();
  // Capturing `this` plainly relies on settleThen and reconcileNext checking their QPointer before
  // they run the callback.
  settleThen([this, phone = *phone](Settled settled) {
    if (settled == Settled::Clear) {
      create(PaymentMethod::MobileMoney, phone);
      return;
    }
    // Blocked: no new create was sent. The panel turns to the attempt in the way, and the outcome
    // is Unknown if any create is still unanswered, otherwise TimedOut.
    _sending = false;
    showOpenAttempts();
    const auto& open = _ledger->attempts(_payer);
    finish(std::any_of(open.begin(), open.end(), [](const auto& a) { return a.unknown; })
               ? Outcome::Unknown
               : Outcome::TimedOut);
  });
  return PayNow::Started;
}

void PaymentCore::recheck() {
  if (_left || _paid || _rechecking || _settling || !canRecheck()) return;
  _rechecking = true;
  _mpesaError.reset();
  Q_EMIT changed();
  // Noted before settling, which may remove the unknown attempts; afterwards the ledger could not
  // tell "never started" from "still pending".
  const bool askedAboutUnknown =
      std::any_of(_ledger->attempts(_payer).begin(), _ledger->attempts(_payer).end(),
                  [](const auto& a) { return a.unknown; });
  settleThen([this, askedAboutUnknown](Settled settled) {
    _rechecking = false;
    if (_confirming) {
      // The checks are still deciding; Recheck does not end them.
      Q_EMIT changed();
      return;
    }
    // Kept from an earlier answer too, so rechecking a push that has already failed says so again
    // instead of calling it pending.
    if (_failedPush) {
      _mpesaError = _failedPush;
      finish(Outcome::Failed);
      return;
    }
    if (settled == Settled::Blocked) {
      _mpesaError = blockedBecause(true);
      finish(_reconcileError ? Outcome::Error : Outcome::TimedOut);
      return;
    }
    // Nothing blocks any more. If a create was unanswered, no subscription turned up and its grace
    // is over, the user is told that it never started.
    _mpesaError = askedAboutUnknown ? lastPaymentNeverMade() : stillPending();
    finish(askedAboutUnknown ? Outcome::Error : Outcome::TimedOut);
  });
}

void PaymentCore::endConfirmation(ErrorModel error, Outcome outcome) {
  // The first end wins: after a paid or failed answer has cleared the flag, a late timeout changes
  // nothing.
  if (!_confirming) return;
  _confirming = false;
  _mpesaError = std::move(error);
  finish(outcome);
}

// Asks for one status. The answer is recorded whoever is still there to see it; if this object is
// gone or has left, a payment is announced through the ledger.
void PaymentCore::check(const QString& subscriptionId) {
  if (_left || _paid) return;
  const quint64 panel = _panel;
  _backend.status(subscriptionId, [self = QPointer<PaymentCore>(this), ledger = _ledger, payer = _payer,
                                   panel, subscriptionId](const ResultError<SubscriptionStatus>& status) {
    const bool paid = recordStatus(*ledger, payer, subscriptionId, status);
    if (!self || self->_left) {
      if (paid) Q_EMIT ledger->paidAfterLeaving(payer);
      return;
    }
    // The payer's money went through, whatever panel asked.
    if (paid) {
      self->finishPaid(subscriptionId);
      return;
    }
    // Comes after the paid branch on purpose: a payment counts for any panel, everything else only
    // for the one that asked.
    if (self->_paid || self->_panel != panel) return;
    // Only the panel's own push ends it, and only once, though overlapping checks may all report
    // the failure.
    if (status.succeeded() && status.value().isFailed() && subscriptionId == self->_push.id &&
        !self->_failedPush) {
      self->_failedPush = paymentFailed(status.value().transactionStatus);
      self->_confirming = false;
      self->_mpesaError = self->_failedPush;
      self->finish(Outcome::Failed);
    }
    // Sent for failed requests and failed payments too, so a listener that counts its checks can
    // take this one off.
    Q_EMIT self->checked(subscriptionId, status);
  });
}

void PaymentCore::openCardTab(const QString& typedPhone) {
  // Coming back to the tab does nothing until retryCard clears the flag, so looking at it again
  // makes no second card subscription.
  if (_left || _paid || _cardStarted) return;
  _cardStarted = true;
  _cardLoading = true;
  _cardError.reset();
  _redirectUrl.reset();
  Q_EMIT changed();
  if (_sending || _settling) {
    // A push is being made: a card checkout now could take the money twice.
    _cardLoading = false;
    _cardError = pushStillOpen();
    Q_EMIT changed();
    return;
  }
  // An invalid number is no error here; the create then goes out without one.
  const std::optional<QString> phone = phoneNumber(typedPhone);
  settleThen([this, phone](Settled settled) {
    if (settled == Settled::Clear) {
      create(PaymentMethod::Card, phone);
      return;
    }
    const auto& open = _ledger->attempts(_payer);
    // A push with a known id gets its own message; otherwise blockedBecause explains the
    // unanswered create.
    const bool pushOpen = std::any_of(open.begin(), open.end(), [](const auto& a) {
      return a.method == PaymentMethod::MobileMoney && !a.unknown;
    });
    _cardLoading = false;
    _cardError = pushOpen ? pushStillOpen() : blockedBecause(false);
    Q_EMIT changed();
  });
}

void PaymentCore::retryCard(const QString& typedPhone) {
  if (_left || _paid || _cardLoading) return;
  _cardStarted = false;
  // Goes through settling again, so a card attempt left from before is reconciled before another
  // is made.
  openCardTab(typedPhone);
}

// `then` runs once all open attempts have been asked about. It does not run at all if a payment is
// found, the core leaves or the panel is reset meanwhile.
void PaymentCore::settleThen(std::function<void(Settled)> then) {
  _settling = true;
  _reconcileError.reset();
  const quint64 panel = _panel;
  const auto& open = _ledger->attempts(_payer);
  const bool anyUnknown = std::any_of(open.begin(), open.end(), [](const auto& a) { return a.unknown; });
  // Only unanswered creates need the list; attempts with ids go straight to their reconciles.
  if (!anyUnknown) {
    _listUnreadable = false;
    reconcileNext(openIds(), std::move(then));
    return;
  }
  _backend.list([self = QPointer<PaymentCore>(this), ledger = _ledger, payer = _payer, panel,
                 then = std::move(then)](const ResultError<std::vector<SubscriptionListEntry>>& list) {
    recordList(*ledger, payer, list);
    if (!self || self->_left || self->_paid || self->_panel != panel) return;
    self->_listRead = true;
    self->_listUnreadable = !list.succeeded();
    // The push whose create went unanswered may now have its subscription.
    if (self->_push.serial) {
      if (const PaymentLedger::Attempt* found = ledger->find(payer, *self->_push.serial)) {
        self->_push.id = found->subscriptionId;
        self->_push.slug = found->slug;
      }
    }
    // Goes on after a failed list as well: the known ids can still be settled, and the unknown
    // attempts keep blocking.
    self->reconcileNext(self->openIds(), then);
  });
}

// Asks about one id, records the answer and calls itself with the rest. For A and B that is A,
// then B, then the empty list, where the ledger decides between Blocked and Clear.
void PaymentCore::reconcileNext(QStringList ids, std::function<void(Settled)> then) {
  if (ids.isEmpty()) {
    // Cleared before the callback, which may go on to create.
    _settling = false;
    then(_ledger->blocksNewCreate(_payer) ? Settled::Blocked : Settled::Clear);
    return;
  }
  const QString id = ids.takeFirst();
  const quint64 panel = _panel;
  _backend.reconcile(id, [self = QPointer<PaymentCore>(this), ledger = _ledger, payer = _payer, panel, id,
                          rest = std::move(ids),
                          then = std::move(then)](const ResultError<SubscriptionStatus>& status) mutable {
    const bool paid = recordStatus(*ledger, payer, id, status);
    if (!self || self->_left) {
      if (paid) Q_EMIT ledger->paidAfterLeaving(payer);
      return;
    }
    if (paid || self->_paid) {
      self->finishPaid(id);
      return;
    }
    if (self->_panel != panel) return;
    // One failed request does not stop the round. The last such error is kept for the message, and
    // its attempt stays open.
    if (!status.succeeded()) {
      self->_reconcileError = status.error();
    } else if (status.value().isFailed() && id == self->_push.id) {
      self->_failedPush = paymentFailed(status.value().transactionStatus);
    }
    self->reconcileNext(std::move(rest), std::move(then));
  });
}

// Picks the reason from the least certain state to the most certain: a create under way, one
// unanswered, a reconcile that failed, and last a payment merely pending. An unknown attempt thus
// outranks a pending push.
ErrorModel PaymentCore::blockedBecause(bool forRecheck) const {
  const auto& open = _ledger->attempts(_payer);
  if (std::any_of(open.begin(), open.end(), [](const auto& a) { return a.unknown && a.underWay(); }))
    return createUnderWay();
  if (std::any_of(open.begin(), open.end(), [](const auto& a) { return a.unknown; })) {
    // `_listRead` is set by a failed list too; `_listUnreadable` then tells "could not be checked"
    // from "not arrived".
    if (!_listRead) return createUnanswered();
    return _listUnreadable ? lastPaymentUnchecked() : lastPaymentNotArrived();
  }
  if (_reconcileError) return forRecheck ? *_reconcileError : lastPaymentUnchecked();
  return forRecheck ? stillPending() : lastPaymentUnconfirmed();
}

void PaymentCore::create(PaymentMethod method, std::optional<QString> phone) {
  PaymentLedger::Attempt attempt;
  attempt.serial = _ledger->nextSerial();
  attempt.method = method;
  attempt.sentAt = Clock::current();
  const quint64 serial = attempt.serial;
  // Entered before the request goes out, so a screen closed meanwhile leaves a trace that the next
  // one for this payer finds.
  _ledger->attempts(_payer).push_back(std::move(attempt));
  _madeHere.insert(serial);
  // Until an id is known, the serial is what links the panel's push to its attempt; settleThen
  // uses it to fill in the id.
  if (method == PaymentMethod::MobileMoney) _push.serial = serial;
  const quint64 panel = _panel;
  // The backend may ask this later, even after the core is destroyed, hence the QPointer. False
  // lets it stop before anything is made.
  std::function<bool()> stillWanted = [self = QPointer<PaymentCore>(this), panel] {
    return self && !self->_left && self->_panel == panel;
  };
  _backend.create(method, std::move(phone), std::move(stillWanted),
                  [self = QPointer<PaymentCore>(this), ledger = _ledger, payer = _payer, serial, method,
                   panel, grace = _timing.lateCreateGrace](const CreateAnswer& answer) {
                    recordCreate(*ledger, payer, serial, answer, grace);
                    if (!self || self->_left || self->_panel != panel) return;
                    self->onCreateAnswer(serial, method, answer);
                  });
}

void PaymentCore::onCreateAnswer(quint64 serial, PaymentMethod method, const CreateAnswer& answer) {
  const bool push = method == PaymentMethod::MobileMoney;
  (push ? _sending : _cardLoading) = false;
  std::optional<ErrorModel>& error = push ? _mpesaError : _cardError;
  // The same test as in recordCreate. The two must agree, or the panel would offer a new create
  // while the ledger still blocks it.
  if (!answer.sent || (!answer.result.succeeded() && refusedCreate(answer.result.error()))) {
    // Nothing was made: the next press may create.
    error = answer.result.succeeded() ? ErrorModel{} : answer.result.error();
    if (push) {
      _push = {};
      finish(Outcome::Error);
    } else {
      Q_EMIT changed();
    }
    return;
  }
  // `_push` keeps its serial here, so a later recheck can still find the subscription this create
  // may have made.
  if (!answer.result.succeeded() || answer.result.value().id.isEmpty()) {
    error = push ? createUnanswered() : cardCreateUnanswered();
    if (push) {
      finish(Outcome::Unknown);
    } else {
      Q_EMIT changed();
    }
    return;
  }
  const CreatedSubscription& s = answer.result.value();
  if (push) {
    _push = {s.id, s.slug, s.checkoutRequestId, serial};
    // Stays set until a check reports paid or failed, or endConfirmation gives up.
    _confirming = true;
    _outcome.reset();
  } else if (s.redirectUrl && !s.redirectUrl->isEmpty()) {
    _redirectUrl = s.redirectUrl;
  } else {
    error = _texts.cardUnavailable;
  }
  Q_EMIT changed();
  // Comes after the state is complete, because a listener may start its status checks from within
  // this signal. A card subscription without a page is announced as well.
  Q_EMIT created(method, s.id);
}

void PaymentCore::finish(Outcome outcome) {
  // Stored before the signals, so listeners that read outcome() see the new value.
  _outcome = outcome;
  Q_EMIT changed();
  Q_EMIT ended(outcome);
}

void PaymentCore::finishPaid(const QString& subscriptionId) {
  // Several answers may report a payment; only the first one signals.
  if (_paid) return;
  _paid = true;
  _sending = _confirming = _rechecking = _settling = _cardLoading = false;
  _outcome = Outcome::Paid;
  Q_EMIT changed();
  // `ended` goes before `paid`: CheckoutPayment stops its timer on the first and passes the second
  // on to the screen, which then leaves.
  Q_EMIT ended(Outcome::Paid);
  Q_EMIT paid(subscriptionId);
}

}  // namespace ovk
