#pragma once

#include "core/errors/error_model.h"
#include "core/errors/result_error.h"
#include "core/models/subscription_api_records.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovk {

enum class PaymentMethod { MobileMoney, Card };

// Every payment attempt of this process that the server has not settled, by
// payer (one learner profile, one school). It outlives the checkout screens,
// so leaving a checkout and opening it again, or choosing another plan,
// never forgets a push that may still take the payer's money.
class PaymentLedger final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PaymentLedger)

 public:
  struct Attempt {
    quint64 serial = 0;
    PaymentMethod method = PaymentMethod::MobileMoney;
    // Its create got no answer: the server may hold a subscription for it or not.
    bool unknown = true;
    std::optional<QString> subscriptionId;
    std::optional<QString> slug;
    std::optional<QString> checkoutRequestId;
    // A card attempt whose checkout page the payer was given; only there can
    // its money be taken.
    bool pageShown = false;
    // When its create went out, by this machine's clock: the server's list is
    // read for subscriptions made since.
    QDateTime sentAt;
    // An unanswered create may still reach the server: until then a list
    // without it does not prove it was never made. Forever while its create
    // is still under way.
    QDeadlineTimer landsNoLaterThan{QDeadlineTimer::Forever};

    bool underWay() const { return landsNoLaterThan.isForever(); }
  };

  PaymentLedger() = default;

  // The payer's unsettled attempts, oldest first.
  std::vector<Attempt>& attempts(const QString& payer) { return _payers[payer].attempts; }
  Attempt* find(const QString& payer, quint64 serial);
  Attempt* findById(const QString& payer, const QString& subscriptionId);
  void remove(const QString& payer, quint64 serial);
  // Subscriptions already accounted for: never taken for an unanswered create.
  QSet<QString>& knownIds(const QString& payer) { return _payers[payer].knownIds; }
  quint64 nextSerial() { return ++_serial; }

  // Whether a new create must wait: a push that is unknown or pending, or a
  // card create that got no answer.
  bool blocksNewCreate(const QString& payer) const;

 Q_SIGNALS:
  // An attempt checked after its checkout was left turned out paid.
  void paidAfterLeaving(const QString& payer);

 private:
  struct Payer {
    std::vector<Attempt> attempts;
    QSet<QString> knownIds;
  };
  std::map<QString, Payer> _payers;
  quint64 _serial = 0;
};

// The money rules of both checkouts, without widgets: every create is an
// attempt recorded in the ledger before it is sent; a create without an
// answer (a time-out, a lost connection, a server fault, a reply without a
// subscription) is unknown, never refused; and while the payer has an
// unknown or pending push, or an unknown card create, no create goes out
// from any route: the open attempts are settled from the server first (the
// payer's list for the unknown ones, a reconcile for those with an id). Only
// "succeeded" counts as paid; the first success wins.
//
// The flows over it keep what differs between the apps: the steps around a
// create (a qualification, a scope), when statuses are checked and how a
// confirmation that never ends is given up, and the texts they own.
class PaymentCore final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PaymentCore)

 public:
  static constexpr std::chrono::seconds kLateCreateGrace{60};
  // How long one status check may take before it is given up.
  static constexpr std::chrono::milliseconds kStatusTimeLimit{10000};
  // The server's clock may be behind this machine's.
  static constexpr std::chrono::minutes kClockSlack{15};

  template <typename T>
  using Reply = std::function<void(const ResultError<T>&)>;
  // What came of a create: `sent` is false when it never left (a step before
  // it failed, or its screen went first).
  struct CreateAnswer {
    bool sent = true;
    ResultError<CreatedSubscription> result = Failed{ErrorModel{}};
  };
  // The requests; each flow over the core supplies its own, every one set.
  struct Backend {
    // `stillWanted` tells a create of several steps whether its checkout
    // still waits for it before the last step sends.
    std::function<void(PaymentMethod, std::optional<QString> phone, std::function<bool()> stillWanted,
                       std::function<void(CreateAnswer)>)>
        create;
    std::function<void(QString subscriptionId, Reply<SubscriptionStatus>)> status;
    std::function<void(QString subscriptionId, Reply<SubscriptionStatus>)> reconcile;
    // The payer's subscriptions.
    std::function<void(Reply<std::vector<SubscriptionListEntry>>)> list;
  };
  struct Timing {
    std::chrono::milliseconds lateCreateGrace = kLateCreateGrace;
  };
  // The texts a flow gives for what its app words its own way.
  struct Texts {
    ErrorModel cardUnavailable;  // a card subscription came without its page
  };

  enum class PayNow {
    Started,
    Ignored,       // a request of this checkout is still under way
    EmptyPhone,    // nothing typed
    InvalidPhone,  // not a Kenyan mobile number: phoneError() says so
  };
  enum class Outcome {
    Paid,      // the server said "succeeded"
    Failed,    // the server said "failed"
    TimedOut,  // no final state in time
    Error,     // a request failed or was refused; its model is shown
    Unknown,   // a create got no answer
  };

  PaymentCore(QString payer, Backend backend, Texts texts, Timing timing, QObject* parent = nullptr);
  ~PaymentCore() override;

  // The ledger of this process (AppEnv's).
  static std::shared_ptr<PaymentLedger> ledger();
  // The digits and marks typed after "+254" as the number sent, or nothing.
  static std::optional<QString> phoneNumber(const QString& typed);
  static const QString kInvalidPhone;

  // Mobile money: a push to the typed number, once any open attempt is settled.
  PayNow payNow(const QString& typedPhone);
  // Asks the server to settle the open attempts again.
  void recheck();
  // The flow stopped waiting for the push to confirm: `error` is shown and
  // the attempt stays open for Recheck.
  void endConfirmation(ErrorModel error, Outcome outcome = Outcome::TimedOut);
  // One status check of an attempt; the flow hears the answer through
  // `checked` once the money rules were applied.
  void check(const QString& subscriptionId);
  // An error of the flow's own on the mobile-money tab (an empty phone).
  void showMpesaError(ErrorModel error);

  // Card: the card checkout, once until `retryCard`; `typedPhone` goes along
  // when it is a valid number.
  void openCardTab(const QString& typedPhone);
  void retryCard(const QString& typedPhone);

  // A new checkout panel: the tabs start clean; the open attempts stay.
  void reset();
  // The screen is gone: nothing of it changes any more; an attempt that may
  // yet be paid is asked about once more, for the ledger.
  void leave();

  bool sending() const { return _sending; }
  bool confirming() const { return _confirming; }
  bool rechecking() const { return _rechecking; }
  bool left() const { return _left; }
  // Recheck is offered once there is something to ask about.
  bool canRecheck() const;
  const std::optional<ErrorModel>& mpesaError() const { return _mpesaError; }
  const std::optional<QString>& phoneError() const { return _phoneError; }
  // The current push's subscription, slug and checkout request id. A push
  // made from an earlier checkout keeps its slug and request id to itself:
  // shown beside this plan's amount, they would send the money to the wrong
  // subscription.
  const std::optional<QString>& pushId() const { return _push.id; }
  std::optional<QString> pushSlug() const { return _push.inherited ? std::nullopt : _push.slug; }
  std::optional<QString> checkoutRequestId() const {
    return _push.inherited ? std::nullopt : _push.checkoutRequestId;
  }
  bool cardStarted() const { return _cardStarted; }
  bool cardLoading() const { return _cardLoading; }
  const std::optional<QString>& redirectUrl() const { return _redirectUrl; }
  const std::optional<ErrorModel>& cardError() const { return _cardError; }
  const std::optional<Outcome>& outcome() const { return _outcome; }
  // The payer's open attempts that have a subscription to ask about.
  QStringList openIds() const;
  const QString& payer() const { return _payer; }

  // The models of the money rules.
  static ErrorModel paymentFailed(const std::optional<QString>& transactionStatus);
  static ErrorModel confirmationTimedOut();
  static ErrorModel stillPending();
  static ErrorModel lastPaymentUnconfirmed();
  static ErrorModel createUnanswered();
  static ErrorModel createUnderWay();
  static ErrorModel cardCreateUnanswered();
  static ErrorModel lastPaymentUnchecked();
  static ErrorModel lastPaymentNotArrived();
  static ErrorModel lastPaymentNeverMade();
  static ErrorModel pushStillOpen();
  // What both apps say once a payment went through (a success model).
  static ErrorModel paymentReceived();

 Q_SIGNALS:
  void changed();
  // A create was answered with a subscription.
  void created(ovk::PaymentMethod method, const QString& subscriptionId);
  // A status check's answer, after the money rules.
  void checked(const QString& subscriptionId, const ovk::ResultError<ovk::SubscriptionStatus>& status);
  // A subscription of the payer was paid; emitted once.
  void paid(const QString& subscriptionId);
  void ended(ovk::PaymentCore::Outcome outcome);

 private:
  // How a settle left the payer (a paid one ends the payment instead).
  enum class Settled { Clear, Blocked };
  struct Push {
    std::optional<QString> id, slug, checkoutRequestId;
    std::optional<quint64> serial;
    // Made from an earlier checkout, perhaps for another plan.
    bool inherited = false;
  };

  void settleThen(std::function<void(Settled)> then);
  void reconcileNext(QStringList ids, std::function<void(Settled)> then);
  // Shows the open attempts a new checkout inherits.
  void showOpenAttempts();
  void create(PaymentMethod method, std::optional<QString> phone);
  void onCreateAnswer(quint64 serial, PaymentMethod method, const CreateAnswer& answer);
  // Why the open attempts keep a new create back, in the words of `forRecheck`.
  ErrorModel blockedBecause(bool forRecheck) const;
  void finish(Outcome outcome);
  void finishPaid(const QString& subscriptionId);

  QString _payer;
  Backend _backend;
  Texts _texts;
  Timing _timing;
  std::shared_ptr<PaymentLedger> _ledger;
  bool _left = false;
  bool _paid = false;
  quint64 _panel = 0;  // raised by every reset and by leave

  bool _sending = false;
  bool _confirming = false;
  bool _rechecking = false;
  bool _settling = false;
  // What the last settle could not read: the payer's list, a reconcile.
  bool _listRead = false;
  bool _listUnreadable = false;
  std::optional<ErrorModel> _reconcileError;
  Push _push;
  // The attempts this checkout made itself.
  QSet<quint64> _madeHere;
  std::optional<ErrorModel> _mpesaError;
  std::optional<ErrorModel> _failedPush;  // the server said "failed" for the current push
  std::optional<QString> _phoneError;
  std::optional<Outcome> _outcome;
  bool _cardStarted = false;
  bool _cardLoading = false;
  std::optional<QString> _redirectUrl;
  std::optional<ErrorModel> _cardError;
};

}  // namespace ovk
