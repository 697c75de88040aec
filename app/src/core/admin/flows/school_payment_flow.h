#pragma once

#include "core/admin/flows/payment_scheduler.h"
#include "core/admin/flows/school_plan_choice.h"
#include "core/errors/error_model.h"
#include "core/errors/result_error.h"
#include "core/models/subscription_api_records.h"
#include "core/models/user.h"
#include "core/shared/flows/payment_core.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovk::admin {

// The school payment without widgets, over the payment core: the scope
// stamped on each created subscription, and the screen's status checks (a
// first delay, then a check of every open attempt at each interval, each
// spending part of a budget set once per screen, so the checks always end).
// The payer is the school: a push still confirming holds back every create
// of any panel, plan or tab until the server settles it.
class SchoolPaymentFlow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SchoolPaymentFlow)

 public:
  static constexpr std::chrono::milliseconds kFirstDelay{20000};
  static constexpr std::chrono::milliseconds kCheckInterval{10000};
  static constexpr std::chrono::seconds kBudget{600};
  static constexpr std::chrono::seconds kCheckCost{10};
  static inline const QString kSchool = QStringLiteral("school");

  using Outcome = PaymentCore::Outcome;
  using PayNow = PaymentCore::PayNow;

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
    // The school's subscriptions.
    std::function<void(Reply<std::vector<SubscriptionListEntry>>)> list;

    // SubscriptionApi and AuthService; `statusTimeLimit` bounds each check.
    static Backend standard(std::chrono::milliseconds statusTimeLimit = PaymentCore::kStatusTimeLimit);
  };

  // `payer` names the school in the payment ledger.
  explicit SchoolPaymentFlow(QString payer, QObject* parent = nullptr);
  SchoolPaymentFlow(Backend backend, std::unique_ptr<PaymentScheduler> scheduler, QString payer = kSchool,
                    PaymentCore::Timing timing = {}, QObject* parent = nullptr);
  ~SchoolPaymentFlow() override;

  static ErrorModel emptyPhone();
  static ErrorModel cardUnavailable();

  // A new checkout panel for `option` and `scope`; attempts still open are
  // shown on it and checked again.
  void openPanel(GroupPriceOption option, PickedScope scope);
  // "Change subscription plan": the checks stop; the open attempts stay.
  void backToChooser();
  // Sign-out, Home, Close or the screen gone: nothing changes any more.
  void leave();

  // `phoneText` is the text typed after "+254".
  PayNow payNow(const QString& phoneText);
  // Asks the server to settle the open attempts again.
  void recheck();
  // The card tab was opened; the card checkout starts once per panel.
  void openCardTab();
  // "Try again" on the card tab: a new card checkout.
  void retryCard();

  const std::optional<GroupPriceOption>& option() const { return _option; }
  const PaymentCore& core() const { return *_core; }
  bool sending() const { return _core->sending(); }
  bool confirming() const { return _core->confirming(); }
  bool rechecking() const { return _core->rechecking(); }
  bool canRecheck() const { return _core->canRecheck() && !_core->confirming(); }
  std::optional<QString> accountNumber() const { return _core->pushSlug(); }
  const std::optional<ErrorModel>& mpesaError() const { return _core->mpesaError(); }
  const std::optional<QString>& phoneError() const { return _core->phoneError(); }
  bool cardStarted() const { return _core->cardStarted(); }
  bool cardLoading() const { return _core->cardLoading(); }
  const std::optional<QString>& redirectUrl() const { return _core->redirectUrl(); }
  const std::optional<ErrorModel>& cardError() const { return _core->cardError(); }
  bool checking() const { return _pollTimer.has_value(); }
  // The subscriptions still asked about.
  QStringList liveAttempts() const { return _core->openIds(); }
  const std::optional<Outcome>& outcome() const { return _core->outcome(); }

 Q_SIGNALS:
  void changed();
  // The payment went through; `user` is the refreshed user when the refresh
  // worked. Emitted once.
  void paid(const std::optional<ovk::User>& user);
  // The subscription paid for could not be given its scope.
  void stampFailed(const ovk::ErrorModel& error);
  void ended(ovk::admin::SchoolPaymentFlow::Outcome outcome);

 private:
  struct Stamp {
    bool stamped = false;
    bool stamping = false;
    std::optional<ErrorModel> error{};
  };

  PaymentCore::Backend coreBackend() const;
  void stamp(const QString& subscriptionId);
  void startWithDelay();
  void startChecks();
  void tick();
  void succeed(const QString& subscriptionId);
  void refreshUser(int triesLeft);
  void cancelChecks();
  // Forgets the panel: its checks, plan, scope and stamps.
  void closePanel();

  Backend _backend;
  std::unique_ptr<PaymentScheduler> _scheduler;
  PaymentCore* _core = nullptr;
  std::optional<PaymentScheduler::Id> _delayTimer;
  std::optional<PaymentScheduler::Id> _pollTimer;
  std::chrono::seconds _remaining = kBudget;

  quint64 _panel = 0;  // raised by every new panel and every return to the chooser
  std::optional<GroupPriceOption> _option;
  PickedScope _scope;
  std::map<QString, Stamp> _stamps;  // by subscription id
};

}  // namespace ovk::admin
