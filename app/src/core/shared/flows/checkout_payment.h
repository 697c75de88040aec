#pragma once

#include "core/errors/error_model.h"
#include "core/models/lookups/program_option.h"
#include "core/models/lookups/subscription_plan_lookup.h"
#include "core/shared/flows/payment_core.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace ovk {

// The student checkout's payments without widgets, over the payment core:
// the profile's qualification before each create, the push's status polling
// (a first check at once, then one every kPollInterval, at most kMaxPolls
// for a push, each bounded by the status time limit, so polling always
// ends) and the card checkout. The payer is the profile: another profile of
// the family pays on its own. The screen owns it, shows its state on
// `changed` and leaves for "/" on `paid`.
class CheckoutPayment final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutPayment)

 public:
  static constexpr std::chrono::milliseconds kPollInterval{3000};
  static constexpr int kMaxPolls = 30;

  using Outcome = PaymentCore::Outcome;

  // What a press of Pay now did.
  enum class PayNow {
    Started,
    Ignored,       // a request of this checkout is under way
    EmptyPhone,    // the snack bar kEmptyPhone, nothing sent
    NoProfile,     // the snack bar kNoProfile, nothing sent
    InvalidPhone,  // the field says so, nothing sent
  };

  struct Order {
    std::optional<QString> profileId;
    ProgramOption program;
    SubscriptionPlanLookup plan;
  };

  // Tests shorten the durations.
  struct Timing {
    std::chrono::milliseconds pollInterval = kPollInterval;
    std::chrono::milliseconds statusTimeLimit = PaymentCore::kStatusTimeLimit;
    std::chrono::milliseconds lateCreateGrace = PaymentCore::kLateCreateGrace;
  };

  static const QString kEmptyPhone;
  static const QString kNoProfile;

  // Over the profile and subscription services.
  explicit CheckoutPayment(Order order, QObject* parent = nullptr);
  CheckoutPayment(Order order, Timing timing, QObject* parent = nullptr);
  ~CheckoutPayment() override;

  // The payer key of a profile.
  static QString payerOf(const std::optional<QString>& profileId);

  // Mobile money: `typedPhone` is what was typed after "+254".
  PayNow payNow(const QString& typedPhone);
  void recheck();

  // Card: creates the card subscription once (until `retryCard`); the phone
  // goes along when a valid number was typed.
  void startCardCheckout(const QString& typedPhone);
  void retryCard(const QString& typedPhone);

  // The screen is gone: the timer stops and no answer changes anything.
  void leave();

  const PaymentCore& core() const { return *_core; }
  bool sending() const { return _core->sending(); }
  bool confirming() const { return _core->confirming(); }
  bool rechecking() const { return _core->rechecking(); }
  int pollCount() const { return _pollCount; }
  const std::optional<QString>& subscriptionId() const { return _core->pushId(); }
  std::optional<QString> checkoutRequestId() const { return _core->checkoutRequestId(); }
  const std::optional<ErrorModel>& mpesaError() const { return _core->mpesaError(); }
  const std::optional<QString>& phoneError() const { return _core->phoneError(); }
  bool canRecheck() const { return _core->canRecheck(); }
  const std::optional<Outcome>& outcome() const { return _core->outcome(); }
  bool cardStarted() const { return _core->cardStarted(); }
  bool cardLoading() const { return _core->cardLoading(); }
  const std::optional<QString>& redirectUrl() const { return _core->redirectUrl(); }
  const std::optional<ErrorModel>& cardError() const { return _core->cardError(); }
  const Order& order() const { return _order; }

  static ErrorModel noRedirect();

 Q_SIGNALS:
  void changed();
  // A subscription of this profile was paid; emitted once.
  void paid();
  void ended(ovk::PaymentCore::Outcome outcome);

 private:
  static PaymentCore::Backend standardBackend(const Order& order, Timing timing);
  void onCreated(PaymentMethod method, const QString& subscriptionId);
  void pollStatus();
  void stopPolling();
  void onChecked(const QString& subscriptionId, const ResultError<SubscriptionStatus>& status);

  Order _order;
  Timing _timing;
  PaymentCore* _core = nullptr;
  QTimer _pollTimer;
  std::optional<QString> _polled;  // the push being polled
  int _pollCount = 0;
  int _inFlight = 0;  // checks of that push not answered yet
};

}  // namespace ovk
