#pragma once

#include "core/admin/flows/school_plan_choice.h"
#include "core/models/subscription_api_records.h"
#include "ui/admin/admin_context.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ovk::admin {

class SchoolPaymentFlow;

// "/payment": where the school buys its group subscription. It opens on the
// plan chooser; Next shows the checkout panel, whose back arrow and "Change
// subscription plan" return to a fresh chooser. The screen owns the payment
// checks, so one check budget serves every visit of the panel until the
// screen goes. A payment that went through stores the refreshed user and goes
// to "home" on the admin router that store renews.
class AdminSubscribeScreen final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AdminSubscribeScreen)

 public:
  explicit AdminSubscribeScreen(AdminContext context, QWidget* parent = nullptr);
  // Tests hand in a flow over their own timers.
  AdminSubscribeScreen(AdminContext context, SchoolPaymentFlow* flow, QWidget* parent = nullptr);
  ~AdminSubscribeScreen() override;

  // The amount with thousands separators: 1,500, 2,499.50.
  static QString money(double amount);
  // The school's key in the payment ledger.
  static QString payerOf(const AdminContext& context);

  SchoolPaymentFlow* flow() const { return _flow; }
  // The face shown now: the chooser or the checkout panel.
  QWidget* face() const { return _face; }
  bool choosing() const { return _choosing; }

  void toPayment(const GroupPriceOption& option, const PickedScope& scope);
  void toChoosePlan();

 private:
  void setFace(QWidget* face);
  void signOut();
  void goHome();

  AdminContext _context;
  SchoolPaymentFlow* _flow;
  QVBoxLayout* _layout;
  QPointer<QWidget> _face;
  bool _choosing = true;
};

}  // namespace ovk::admin
