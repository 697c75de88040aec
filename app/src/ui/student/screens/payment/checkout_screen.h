#pragma once

#include "core/student/flows/route_args.h"
#include "ui/student/student_context.h"

#include <QWidget>

class QLabel;

namespace ovk {
class CheckoutMpesaTab;
class CheckoutPayment;
class CheckoutPesapalTab;
class CheckoutTabs;
}  // namespace ovk

namespace ovk::student {

// "/checkout": the chosen plan with its price and the two ways to pay, the
// mobile-money push with its confirmation and the card checkout page. A
// payment the server reports as succeeded goes back to the chooser ("/").
// The payment itself runs in the screen's CheckoutPayment, which stops when
// the screen leaves the router's stack.
class CheckoutScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CheckoutScreen)

 public:
  static constexpr int kCardWidth = 560;
  static constexpr int kTabViewHeight = 560;

  // `pageId` is the router's id of this page.
  CheckoutScreen(StudentContext context, CheckoutArgs args, quint64 pageId = 0, QWidget* parent = nullptr);
  ~CheckoutScreen() override;

  // "week", "2 weeks", "day", "30 days", else the plan's name in lower case.
  static QString durationLabelFor(const SubscriptionPlanLookup& plan);
  static QString planTitle(const SubscriptionPlanLookup& plan);
  static QString amountSubtitle(const SubscriptionPlanLookup& plan);

  CheckoutPayment* payment() const { return _payment; }
  CheckoutTabs* tabs() const { return _tabs; }
  CheckoutMpesaTab* mpesaTab() const { return _mpesa; }
  CheckoutPesapalTab* cardTab() const { return _card; }

 private:
  QWidget* pageHeader();
  QLabel* planLine(QWidget* card);
  CheckoutTabs* paymentTabs(QWidget* card);
  void sync();
  void payNow();
  void changePlan();
  void toast(const QString& message);
  void watchStack(quint64 pageId);

  StudentContext _context;
  CheckoutArgs _args;
  CheckoutPayment* _payment;
  CheckoutTabs* _tabs = nullptr;
  CheckoutMpesaTab* _mpesa = nullptr;
  CheckoutPesapalTab* _card = nullptr;
};

}  // namespace ovk::student
