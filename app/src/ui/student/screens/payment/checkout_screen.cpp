/*
 * Builds the checkout page and joins its two payment tabs to one CheckoutPayment, which holds the
 * payment's state. User actions go from the tabs to the payment, and its changed signal brings the
 * new state back through sync(), which overwrites both tabs. The phone number is read from the
 * mobile-money tab's field at the moment of use, for the card checkout too. The payment is told to
 * leave once the page drops out of the router's stack or is destroyed.
 */
#include "ui/student/screens/payment/checkout_screen.h"

#include "core/constants/settings.h"
#include "core/shared/flows/checkout_payment.h"
#include "ui/shared/components/app_reload_button.h"
#include "ui/shared/components/checkout/checkout_widgets.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/account/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovk::student {

namespace {

// Both in seconds. Seven days make a week, so whole weeks are also whole days and the week has to
// be tested first.
constexpr qint64 kWeek = 604800;
constexpr qint64 kDay = 86400;

// Searches depth first, so a page nested at any depth under another node counts as held; an empty
// stack gives false.
bool holdsPage(const std::vector<router::StackNode>& nodes, quint64 pageId) {
  for (const auto& node : nodes) {
    if (node.state.pageId == pageId || holdsPage(node.children, pageId)) return true;
  }
  return false;
}

}  // namespace

// Takes the largest unit that divides the duration evenly: 1209600 s is 2 × 604800, so "2 weeks",
// while 2592000 s leaves 172800 after four weeks and becomes 2592000 / 86400 = "30 days". A zero,
// negative or uneven duration such as 90000 s falls through to the plan's name.
QString CheckoutScreen::durationLabelFor(const SubscriptionPlanLookup& plan) {
  const qint64 s = plan.durationSeconds;
  if (s > 0 && s % kWeek == 0) {
    const qint64 n = s / kWeek;
    return n == 1 ? QStringLiteral("week") : QString::number(n) + QStringLiteral(" weeks");
  }
  if (s > 0 && s % kDay == 0) {
    const qint64 n = s / kDay;
    return n == 1 ? QStringLiteral("day") : QString::number(n) + QStringLiteral(" days");
  }
  return plan.name.toLower();
}

QString CheckoutScreen::planTitle(const SubscriptionPlanLookup& plan) {
  QString type = plan.subscriptionType.value_or(QString()).toLower();
  // A missing and an empty type both end here, which also gives type[0] below a character to work
  // on. "GROUP" becomes "group", then "Group".
  if (type.isEmpty()) type = QStringLiteral("individual");
  type[0] = type[0].toUpper();
  return type + QStringLiteral(" · ") + durationLabelFor(plan) + QStringLiteral(" [ ") + plan.displayPrice() +
         QStringLiteral(" ] Subscription Plan");
}

QString CheckoutScreen::amountSubtitle(const SubscriptionPlanLookup& plan) {
  return QStringLiteral("Amount ") + plan.displayPrice();
}

// The payment is built from _args, since args has been moved from by then; this relies on _args
// being declared before _payment.
CheckoutScreen::CheckoutScreen(StudentContext context, CheckoutArgs args, quint64 pageId, QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _args(std::move(args)),
      _payment(new CheckoutPayment({_args.profileId, _args.program, _args.plan}, this)) {
  setObjectName(QStringLiteral("checkout"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  page->addWidget(pageHeader());

  const CheckoutCard placed = placeCheckoutCard(page, kCardWidth);
  placed.column->addWidget(planLine(placed.card));
  placed.column->addWidget(paymentTabs(placed.card));

  // Connected after the tabs are made, because sync() dereferences both tab pointers.
  connect(_payment, &CheckoutPayment::changed, this, &CheckoutScreen::sync);
  connect(_payment, &CheckoutPayment::paid, this, [this] {
    // The window's snack bar outlives this page.
    SnackBar::showError(this, PaymentCore::paymentReceived());
    _context.go(QStringLiteral("/"));
  });
  watchStack(pageId);
  sync();
}

// The page header; the reload button stands before "Home" and, with no
// action of its own, rebuilds the application.
QWidget* CheckoutScreen::pageHeader() {
  const StudentContext ctx = _context;
  auto* header = new StudentPageHeader(
      _context, std::nullopt, [ctx] { ctx.go(QStringLiteral("/")); }, {}, this);
  if (auto* row = qobject_cast<QHBoxLayout*>(header->layout())) {
    auto* home = header->findChild<QPushButton*>(QStringLiteral("home"));
    auto* reload =
        new AppReloadButton(theme::color(theme::kWhite), {}, 22, QStringLiteral("Reload page"), header);
    reload->setObjectName(QStringLiteral("reload"));
    // Inserting at Home's index pushes Home one place to the right; without a Home button the
    // reload button goes to the end of the row.
    row->insertWidget(home ? row->indexOf(home) : row->count(), reload);
  }
  return header;
}

// The plan and its price over the tabs.
QLabel* CheckoutScreen::planLine(QWidget* card) {
  auto* line = pageText(planTitle(_args.plan) + QStringLiteral(" | ") + amountSubtitle(_args.plan),
                        {15, QFont::Bold}, kBlack87, card);
  line->setObjectName(QStringLiteral("plan-line"));
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  return line;
}

// The mobile-money tab and the card tab, wired to the payment.
CheckoutTabs* CheckoutScreen::paymentTabs(QWidget* card) {
  _mpesa = new CheckoutMpesaTab(settings().mpesaBusinessNumber, _args.plan.displayPrice(), card);
  connect(_mpesa, &CheckoutMpesaTab::recheck, _payment, &CheckoutPayment::recheck);
  connect(_mpesa, &CheckoutMpesaTab::payNow, this, &CheckoutScreen::payNow);
  connect(_mpesa, &CheckoutMpesaTab::changePlan, this, &CheckoutScreen::changePlan);

  _card = new CheckoutPesapalTab(card);
  connect(_card, &CheckoutPesapalTab::retry, this,
          [this] { _payment->retryCard(_mpesa->phoneField()->typed()); });
  connect(_card, &CheckoutPesapalTab::changePlan, this, &CheckoutScreen::changePlan);

  _tabs = new CheckoutTabs(_mpesa, _card, card);
  _tabs->setFixedHeight(kTabViewHeight + 52);
  connect(_tabs, &CheckoutTabs::currentChanged, this, [this](int index) {
    // The card checkout starts on the first visit of its tab only.
    if (index == CheckoutTabs::kCard) _payment->startCardCheckout(_mpesa->phoneField()->typed());
  });
  return _tabs;
}

// _payment is a child of this widget and outlives this body, so the call still reaches it. It also
// covers a page with id 0, which watchStack() does not follow.
CheckoutScreen::~CheckoutScreen() { _payment->leave(); }

void CheckoutScreen::watchStack(quint64 pageId) {
  if (pageId == 0 || !_context.router) return;
  // Leaving the stack (Home, the account menu, Change subscription plan)
  // ends the payment before the page is deleted: later answers do nothing.
  connect(_context.router, &router::Router::changed, this, [this, pageId] {
    // Can call leave() more than once, as the destructor does again. A page that is merely covered
    // keeps its id in the stack, and so its payment.
    if (_context.router && !holdsPage(_context.router->stack(), pageId)) _payment->leave();
  });
}

// Builds both states afresh from the payment, so nothing from an earlier state lingers in a tab. A
// running recheck sets both blocked and rechecking.
void CheckoutScreen::sync() {
  const CheckoutPayment& p = *_payment;
  CheckoutMpesaTab::State mpesa;
  mpesa.busy = p.sending();
  mpesa.confirming = p.confirming();
  mpesa.blocked = p.rechecking();
  mpesa.accountNumber = p.checkoutRequestId();
  mpesa.error = p.mpesaError();
  mpesa.phoneError = p.phoneError();
  mpesa.canRecheck = p.canRecheck();
  mpesa.rechecking = p.rechecking();
  _mpesa->setState(mpesa);

  CheckoutPesapalTab::State card;
  card.loading = p.cardLoading();
  card.redirectUrl = p.redirectUrl();
  card.error = p.cardError();
  _card->setState(card);
}

void CheckoutScreen::payNow() {
  // Only an empty phone and a missing profile are told by a toast; the payment's own phone and
  // payment errors reach the tab through sync().
  switch (_payment->payNow(_mpesa->phoneField()->typed())) {
    case CheckoutPayment::PayNow::EmptyPhone:
      toast(CheckoutPayment::kEmptyPhone);
      break;
    case CheckoutPayment::PayNow::NoProfile:
      toast(CheckoutPayment::kNoProfile);
      break;
    case CheckoutPayment::PayNow::Started:
    case CheckoutPayment::PayNow::Ignored:
    case CheckoutPayment::PayNow::InvalidPhone:
      break;
  }
}

void CheckoutScreen::toast(const QString& message) { SnackBar::showPlain(this, message); }

// Falls back to the "/payment" route when there is no page below to return to.
void CheckoutScreen::changePlan() {
  if (_context.router && _context.router->canPop()) {
    _context.router->pop();
  } else {
    _context.go(QStringLiteral("/payment"));
  }
}

}  // namespace ovk::student
