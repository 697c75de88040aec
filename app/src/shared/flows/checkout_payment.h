#pragma once

#include "errors/error_model.h"
#include "models/lookups/program_option.h"
#include "models/lookups/subscription_plan_lookup.h"
#include "models/subscription_api_records.h"
#include "services/profile_service.h"
#include "services/subscription_api.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace ovk {

// The student checkout's payments without widgets: the mobile-money push with
// its status polling and Recheck, and the start of the card checkout. The
// screen owns it, shows its state on `changed` and leaves for "/" on `paid`.
//
// A payment is never shown as paid unless the server said "succeeded" for
// the subscription of the current attempt: every status and Recheck answer
// carries the attempt it was asked for, and one for an earlier attempt (or
// one arriving after `leave`) changes nothing. At most kMaxPolls checks are
// started per attempt, each bounded by the status time limit, so polling
// always ends. Pay now is ignored from the first press until the attempt
// ends; after an attempt that ended without a final state it reconciles that
// subscription first and pushes again only when the server says it failed:
// a payment still pending may yet go through and must not be taken twice.
class CheckoutPayment final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutPayment)

 public:
  static constexpr std::chrono::milliseconds kPollInterval{3000};
  static constexpr std::chrono::milliseconds kStatusTimeLimit{10000};
  static constexpr int kMaxPolls = 30;

  // How an attempt ended.
  enum class Outcome {
    Paid,      // the server said "succeeded"
    Failed,    // the server said "failed"
    TimedOut,  // no final state in time ("Still pending" from Recheck or before a new push)
    Error,     // a request failed; its model is shown
  };

  // What a press of Pay now did.
  enum class PayNow {
    Started,
    Ignored,     // an attempt or a Recheck is running
    EmptyPhone,  // the snack bar kEmptyPhone, nothing sent
    NoProfile,   // the snack bar kNoProfile, nothing sent
  };

  struct Order {
    std::optional<QString> profileId;
    ProgramOption program;
    SubscriptionPlanLookup plan;
  };

  // Tests shorten the durations.
  struct Timing {
    std::chrono::milliseconds pollInterval = kPollInterval;
    std::chrono::milliseconds statusTimeLimit = kStatusTimeLimit;
  };

  static const QString kEmptyPhone;
  static const QString kNoProfile;

  explicit CheckoutPayment(Order order, QObject* parent = nullptr);
  CheckoutPayment(Order order, Timing timing, QObject* parent = nullptr);
  ~CheckoutPayment() override;

  // Mobile money: `phoneDigits` are the digits typed after "+254".
  PayNow payNow(const QString& phoneDigits);
  void startPolling();
  void pollStatus();
  void stopPolling();
  void recheck();

  // Card: creates the card subscription once (until `retryCard`); the phone
  // goes along when any digits were typed.
  void startCardCheckout(const QString& phoneDigits);
  void retryCard(const QString& phoneDigits);

  // The screen is gone: the timer stops and no answer changes anything.
  void leave();

  // Mobile-money state.
  bool sending() const { return _sending; }
  bool confirming() const { return _confirming; }
  bool rechecking() const { return _rechecking; }
  int pollCount() const { return _pollCount; }
  const std::optional<QString>& subscriptionId() const { return _subscriptionId; }
  const std::optional<QString>& checkoutRequestId() const { return _checkoutRequestId; }
  const std::optional<ErrorModel>& mpesaError() const { return _mpesaError; }
  // Recheck is offered while the last attempt's subscription is known.
  bool canRecheck() const { return _subscriptionId.has_value(); }
  // How the last attempt ended; nothing while none has.
  const std::optional<Outcome>& outcome() const { return _outcome; }

  // Card state.
  bool cardStarted() const { return _cardStarted; }
  bool cardLoading() const { return _cardLoading; }
  const std::optional<QString>& redirectUrl() const { return _redirectUrl; }
  const std::optional<ErrorModel>& cardError() const { return _cardError; }

  const Order& order() const { return _order; }

  // "Payment failed" with the transaction status when there is one.
  static ErrorModel paymentFailed(const std::optional<QString>& transactionStatus);
  static ErrorModel confirmationTimedOut();
  static ErrorModel stillPending();
  // Pay now while the last payment is neither paid nor failed.
  static ErrorModel lastPaymentUnconfirmed();
  static ErrorModel notStarted();

 Q_SIGNALS:
  void changed();
  // The current attempt's subscription was paid; emitted once.
  void paid();
  void ended(CheckoutPayment::Outcome outcome);

 private:
  void push(quint64 attempt, QString phoneNumber);
  void onCreated(quint64 attempt, const ResultError<CreatedSubscription>& created);
  void onStatus(quint64 attempt, const ResultError<SubscriptionStatus>& status);
  void onRecheck(quint64 attempt, const ResultError<SubscriptionStatus>& status);
  void onReconciledBeforePush(quint64 attempt, QString phoneNumber,
                              const ResultError<SubscriptionStatus>& status);
  void onCardCreated(quint64 start, const ResultError<CreatedSubscription>& created);
  void finish(Outcome outcome, std::optional<ErrorModel> error);

  Order _order;
  Timing _timing;
  std::shared_ptr<ProfileService> _profiles;
  std::shared_ptr<SubscriptionApi> _api;
  QTimer _pollTimer;
  bool _left = false;

  quint64 _attempt = 0;  // raised by every Pay now that goes ahead
  bool _sending = false;
  bool _confirming = false;
  bool _rechecking = false;
  int _pollCount = 0;
  int _inFlight = 0;  // checks of the current attempt not answered yet
  std::optional<QString> _subscriptionId;
  std::optional<QString> _checkoutRequestId;
  std::optional<ErrorModel> _mpesaError;
  std::optional<Outcome> _outcome;
  std::optional<ErrorModel> _failedError;  // the server said "failed" for this attempt
  // The last attempt ended without a final state: reconciled before a new push.
  struct Unsettled {
    QString subscriptionId;
    std::optional<QString> checkoutRequestId;
  };
  std::optional<Unsettled> _unsettled;

  quint64 _cardStart = 0;
  bool _cardStarted = false;
  bool _cardLoading = false;
  std::optional<QString> _redirectUrl;
  std::optional<ErrorModel> _cardError;
};

}  // namespace ovk
