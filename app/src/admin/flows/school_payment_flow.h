#pragma once

#include "admin/flows/payment_scheduler.h"
#include "admin/flows/school_plan_choice.h"
#include "errors/error_model.h"
#include "errors/result_error.h"
#include "models/subscription_api_records.h"
#include "models/user.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovk::admin {

// The school payment without widgets: the open panel's creates (M-Pesa push
// and card checkout), the scope stamped on each created subscription, and
// the status checks of the screen.
//
// Every subscription created in the open panel is an attempt the checks keep
// asking about, so a card checkout opened while a push confirms (or the other
// way round) never drops the earlier one. Each answer carries the attempt it
// asked about; one for an attempt no longer checked (after `backToChooser`,
// on a new panel, after `leave`) changes nothing. Only "succeeded" counts as
// paid, and the first success wins. The check budget is set once per screen
// state, so the checks always end.
//
// A push that ended without a final state (the budget ran out) may still go
// through: Pay now then reconciles it first and pushes again only when the
// server says it failed; until then the panel offers Recheck.
class SchoolPaymentFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SchoolPaymentFlow)

 public:
  static constexpr std::chrono::milliseconds kFirstDelay{20000};
  static constexpr std::chrono::milliseconds kCheckInterval{10000};
  static constexpr std::chrono::seconds kBudget{600};
  static constexpr std::chrono::seconds kCheckCost{10};
  static constexpr std::chrono::milliseconds kStatusTimeLimit{10000};

  enum class Outcome { Paid, Failed, TimedOut };
  enum class PayNow { Started, Ignored, EmptyPhone };

  template <typename T>
  using Reply = std::function<void(const ResultError<T>&)>;
  // The requests, behind a seam so tests script the answers.
  struct Backend {
    std::function<void(QString method, QString scheduleId, std::optional<QString> phone,
                       Reply<CreatedSubscription>)>
        create;
    std::function<void(QString subscriptionId, Reply<SubscriptionStatus>)> status;
    std::function<void(QString subscriptionId, Reply<SubscriptionStatus>)> reconcile;
    std::function<void(QString subscriptionId, SubscriptionApi::Scope, Reply<bool>)> setScope;
    std::function<void(Reply<User>)> refreshUser;

    // SubscriptionApi and AuthService.
    static Backend standard();
  };

  explicit SchoolPaymentFlow(QObject* parent = nullptr);
  SchoolPaymentFlow(Backend backend, std::unique_ptr<PaymentScheduler> scheduler, QObject* parent = nullptr);
  ~SchoolPaymentFlow() override;

  static ErrorModel emptyPhone();
  static ErrorModel cardUnavailable();
  static ErrorModel noSubscriptionId();

  // A new checkout panel for `option` and `scope`; the earlier panel's
  // attempts are no longer checked.
  void openPanel(GroupPriceOption option, PickedScope scope);
  // "Change subscription plan": the checks stop and the attempts are dropped.
  void backToChooser();
  // Sign-out, Home, Close or the screen gone: nothing changes any more.
  void leave();

  // `phoneText` is the text typed after "+254".
  PayNow payNow(const QString& phoneText);
  // Asks the server to settle the last push again.
  void recheck();
  // The card tab was opened; the card checkout starts once per panel.
  void openCardTab();
  // "Try again" on the card tab: a new card checkout.
  void retryCard();

  const std::optional<GroupPriceOption>& option() const { return _option; }
  bool sending() const { return _sending; }
  bool confirming() const { return _confirming; }
  bool rechecking() const { return _rechecking; }
  // Recheck is offered while the last push ended without a final state.
  bool canRecheck() const { return _unsettledPush.has_value() && !_confirming && !_sending; }
  const std::optional<QString>& accountNumber() const { return _accountNumber; }
  const std::optional<ErrorModel>& mpesaError() const { return _mpesaError; }
  bool cardStarted() const { return _cardStarted; }
  bool cardLoading() const { return _cardLoading; }
  const std::optional<QString>& redirectUrl() const { return _redirectUrl; }
  const std::optional<ErrorModel>& cardError() const { return _cardError; }
  bool checking() const { return _pollTimer.has_value(); }
  std::chrono::seconds remaining() const { return _remaining; }
  // The subscriptions still asked about.
  QStringList liveAttempts() const;
  const std::optional<Outcome>& outcome() const { return _outcome; }

 Q_SIGNALS:
  void changed();
  // The payment went through; `user` is the refreshed user when the refresh
  // worked. Emitted once.
  void paid(const std::optional<ovk::User>& user);
  // The subscription paid for could not be given its scope.
  void stampFailed(const ovk::ErrorModel& error);
  void ended(ovk::admin::SchoolPaymentFlow::Outcome outcome);

 private:
  struct Attempt {
    QString subscriptionId;
    bool stamped = false;
    bool stamping = false;
    std::optional<ErrorModel> stampError{};
  };

  void create(bool card, std::optional<QString> phone);
  void reconcile(const QString& subscriptionId,
                 std::function<void(const ResultError<SubscriptionStatus>&)> then);
  void onReconciledBeforePush(const ResultError<SubscriptionStatus>& status, const QString& phone);
  void onRecheck(const ResultError<SubscriptionStatus>& status);
  void settleFailed(const QString& subscriptionId);
  void onCreated(quint64 panel, bool card, const ResultError<CreatedSubscription>& created);
  void stamp(const QString& subscriptionId);
  void startWithDelay();
  void startChecks();
  void tick();
  void onStatus(quint64 panel, const QString& subscriptionId, const ResultError<SubscriptionStatus>& status);
  void succeed(const QString& subscriptionId);
  void refreshUser(int triesLeft);
  void cancelChecks();
  void finish(Outcome outcome);
  Attempt* attempt(const QString& subscriptionId);

  Backend _backend;
  std::unique_ptr<PaymentScheduler> _scheduler;
  std::optional<PaymentScheduler::Id> _delayTimer;
  std::optional<PaymentScheduler::Id> _pollTimer;
  std::chrono::seconds _remaining = kBudget;
  bool _left = false;
  bool _succeeded = false;

  quint64 _panel = 0;  // raised by every new panel and every return to the chooser
  std::optional<GroupPriceOption> _option;
  PickedScope _scope;
  std::vector<Attempt> _attempts;
  std::optional<Outcome> _outcome;

  bool _sending = false;
  bool _confirming = false;
  bool _rechecking = false;
  std::optional<QString> _lastPush;       // the last push's subscription until it is settled as failed
  std::optional<QString> _unsettledPush;  // it ended without a final state
  std::optional<QString> _accountNumber;
  std::optional<ErrorModel> _mpesaError;
  bool _cardStarted = false;
  bool _cardLoading = false;
  std::optional<QString> _redirectUrl;
  std::optional<ErrorModel> _cardError;
};

}  // namespace ovk::admin
