/*
 * Runs a school's purchase through two faces that take turns in one layout. The chooser turns
 * picks into a price option and a scope and hands them to toPayment(), which opens the payment
 * flow and then builds the checkout panel; going back builds a new chooser. The faces reach the
 * screen through callbacks and redraw from the changed signal of the object they show. One flow
 * serves each panel in turn: it must hold an option before a panel is built, and it is told to
 * leave before the screen goes home, signs out or is destroyed.
 */
#include "ui/admin/payment/subscribe_screen.h"

#include "core/admin/flows/school_payment_flow.h"
#include "core/constants/settings.h"
#include "core/models/school.h"
#include "core/providers/auth_provider.h"
#include "core/session/sign_out.h"
#include "ui/shared/components/checkout/checkout_widgets.h"
#include "ui/shared/components/checkout/chooser_panels.h"
#include "ui/shared/components/checkout/picker_kit.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/replaced_views.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/shared/components/style/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace ovk::admin {

namespace {

constexpr int kStackedLeftHeight = 360;
constexpr int kPlanCardWidth = 420;
constexpr int kPanelCardWidth = 560;
constexpr int kTabViewHeight = 560;
constexpr int kHeaderHeight = 56;
const theme::TextStyle kCardHeading{17, QFont::DemiBold};

// Puts the currency before the grouped amount: "KES" and 1500 give "KES 1,500". Both faces use it,
// so a plan reads the same in the picker and at checkout.
QString amountText(const GroupPriceOption& option) {
  return option.currency + QLatin1Char(' ') + AdminSubscribeScreen::money(option.price);
}

// The first face: the catalogue pickers, the coverage card and the plan card.
// Made anew for every visit, so each starts again from the tracks.
class ChooserFace final : public QWidget {
 public:
  // onNext is kept for later clicks, while the other two callbacks move on into the right panel's
  // buttons. The choice is a child of this face, so the picks end with it.
  ChooserFace(std::function<void(GroupPriceOption, PickedScope)> onNext, std::function<void()> onSignOut,
              std::function<void()> onClose, QWidget* parent)
      : QWidget(parent), _choice(new SchoolPlanChoice(this)), _onNext(std::move(onNext)) {
    setObjectName(QStringLiteral("school-chooser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new ChooserPage(leftPanel(), rightPanel(std::move(onSignOut), std::move(onClose)),
                            kStackedLeftHeight, this);
    layout->addWidget(_page);
    connect(_choice, &SchoolPlanChoice::changed, this, [this] { schedule(); });
    connect(_choice, &SchoolPlanChoice::failed, this, [this](const ErrorModel& error) {
      SnackBar::showError(this, error);
      // Without the tracks nothing can be picked: the error view offers a new load.
      if (_choice->tracks().empty()) showLoadError(error);
    });
    // Loading starts after both signals are connected, so that no result or failure can be missed.
    // The sync() that follows draws the empty state at once, without waiting for the first change.
    _choice->loadTracks();
    sync();
  }

  SchoolPlanChoice* choice() const { return _choice; }

 private:
  // Swaps the page for an error view with a retry. A view left from an earlier failure is retired
  // first, so two never stand in the layout together.
  void showLoadError(const ErrorModel& error) {
    _replaced.retire(_loadError);
    _page->hide();
    _loadError = loadErrorView(
        error,
        [this] {
          // The exchange clears the member as the view is retired, so a second failure doesn't
          // hand over the same pointer again. The page is shown before the load starts; the other
          // way round, a load that failed at once would have its error view joined by the page.
          _replaced.retire(std::exchange(_loadError, nullptr));
          _page->show();
          _choice->loadTracks();
        },
        this);
    layout()->addWidget(_loadError);
  }

  QWidget* leftPanel() {
    auto left = chooserLeftPanel(_choice);
    // Kept because sync() fills these pickers on every redraw.
    _pickers = left.pickers;
    left.column->addSpacing(10);
    left.column->addWidget(coverageCard(left.panel), 1);
    return left.panel;
  }

  static PickerDropdown* picker(const QString& name, const QString& hint, QWidget* parent) {
    auto* p = new PickerDropdown(hint, parent);
    p->setObjectName(name);
    return p;
  }

  // Fixed text that doesn't depend on the picks, so it is built once and sync() leaves it alone.
  // The text takes all the width beside the tick and wraps.
  static QWidget* coverageCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("coverage-card"));
    card->setStyleSheet(
        theme::panelSheet(QStringLiteral("coverage-card"), theme::withAlpha(theme::kWhite, 20), 14));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(pageText(QStringLiteral("School coverage"), kCardHeading, theme::kWhite, card));
    for (const QString& line :
         {QStringLiteral("Every student under your group"), QStringLiteral("Every teacher under your group"),
          QStringLiteral("Full curriculum content for the chosen program"),
          QStringLiteral("One billing cycle for the entire school")}) {
      auto* row = new QHBoxLayout;
      row->setSpacing(10);
      auto* tick = new QLabel(card);
      tick->setPixmap(theme::iconPixmap(QStringLiteral("check_circle"), theme::color(theme::kGreen), 20));
      row->addWidget(tick);
      auto* text = pageText(line, theme::text::kBody, theme::kWhite, card);
      text->setWordWrap(true);
      row->addWidget(text, 1);
      column->addLayout(row);
    }
    column->addStretch(1);
    return card;
  }

  QWidget* rightPanel(std::function<void()> onSignOut, std::function<void()> onClose) {
    const auto right = chooserRightPanel(
        [&](QWidget* panel) {
          auto* signOut = chooserIconButton(QStringLiteral("sign-out"), QStringLiteral("logout"),
                                            QStringLiteral("Sign out"), theme::kNavy, panel);
          connect(signOut, &QToolButton::clicked, this, [onSignOut] { onSignOut(); });
          return signOut;
        },
        std::move(onClose));
    QFrame* card = right.card;
    card->setFixedWidth(kPlanCardWidth);
    QVBoxLayout* cardColumn = right.column;
    _bucket = picker(QStringLiteral("group-size-picker"), QString(), card);
    _plan = picker(QStringLiteral("plan-picker"), QString(), card);
    _plan->setFont(theme::font(theme::text::kMenu));
    // The pick arrives as a position, which is looked up in a freshly made list. Since redraws
    // wait for the next turn, the menu may still show an older list; a position past the current
    // end, such as 2 with two buckets, is ignored.
    connect(_bucket, &PickerDropdown::picked, this, [this](int i) {
      const auto buckets = _choice->bucketEntries();
      if (i >= 0 && i < static_cast<int>(buckets.size())) _choice->selectBucket(buckets[i].key);
    });
    // Works like the group size above: the position counts within the plans of the chosen bucket,
    // in the same order in which sync() listed them.
    connect(_plan, &PickerDropdown::picked, this, [this](int i) {
      const auto plans = _choice->plansForBucket();
      if (i >= 0 && i < static_cast<int>(plans.size())) _choice->selectPlanId(plans[i].scheduleId);
    });
    cardColumn->addWidget(_bucket);
    cardColumn->addWidget(_plan);
    _next = new PillButton(QStringLiteral("Next"), theme::kGreen, theme::kDisabledGreen, card);
    _next->setObjectName(QStringLiteral("next"));
    // onNext() gives nothing while the picks are incomplete, and the click then has no effect.
    // Otherwise the callback leads to toPayment(), which replaces this very face; the pair is a
    // local copy, so it stays valid throughout.
    connect(_next, &QPushButton::clicked, this, [this] {
      if (auto next = _choice->onNext()) _onNext(next->first, next->second);
    });
    cardColumn->addWidget(_next);
    return right.panel;
  }

  void schedule() {
    // One re-sync per event-loop turn, never inside the choice's own signal.
    if (_scheduled) return;
    // The flag folds several changes into one redraw: three signals in a turn start one timer. It
    // is cleared before sync(), so a change raised during the redraw can schedule another. The
    // timer is bound to this face and won't fire once the face is gone.
    _scheduled = true;
    QTimer::singleShot(0, this, [this] {
      _scheduled = false;
      sync();
    });
  }

  // Redraws each picker from the choice, which alone holds the state; the widgets keep none that
  // matters. It can run at any time, as it rebuilds lists, hints and enabled states from scratch.
  void sync() {
    const SchoolPlanChoice& c = *_choice;
    _pickers.sync(c, QStringLiteral("Choose Level"), QStringLiteral("Choose Program"));

    const auto buckets = c.bucketEntries();
    QStringList labels;
    // -1 stands for no selection and stays when the chosen key isn't in the list. With keys A, B,
    // C and B chosen, the loop leaves 1.
    int bucketIndex = -1;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
      labels << buckets[i].label;
      if (c.bucketKey() == buckets[i].key) bucketIndex = static_cast<int>(i);
    }
    _bucket->setHint(c.program() ? QStringLiteral("Choose group size")
                                 : QStringLiteral("Complete program selection first"));
    _bucket->setItems(labels, bucketIndex);
    _bucket->setLoading(c.loadingPrices());
    // Group sizes can be picked only once a program is set, its prices are no longer loading and
    // there is at least one option.
    _bucket->setEnabled(c.program() && !c.loadingPrices() && !c.options().empty());

    const auto plans = c.plansForBucket();
    QStringList durations, prices;
    int planIndex = -1;
    // Durations and prices are filled in step, so entry i of both describes plan i, and the
    // picker's position can be turned back into a plan.
    for (std::size_t i = 0; i < plans.size(); ++i) {
      durations << plans[i].durationLabel();
      prices << amountText(plans[i]);
      if (c.planId() == plans[i].scheduleId) planIndex = static_cast<int>(i);
    }
    _plan->setHint(c.bucketKey() ? QStringLiteral("Choose a plan")
                                 : QStringLiteral("Pick a group size first"));
    _plan->setItems(durations, planIndex, prices);
    _plan->setEnabled(c.bucketKey().has_value());
    _next->setEnabled(c.canProceed());
  }

  SchoolPlanChoice* _choice;
  ChooserPage* _page = nullptr;
  QWidget* _loadError = nullptr;
  ReplacedViews _replaced;
  std::function<void(GroupPriceOption, PickedScope)> _onNext;
  CataloguePickers _pickers;
  PickerDropdown* _bucket = nullptr;
  PickerDropdown* _plan = nullptr;
  PillButton* _next = nullptr;
  bool _scheduled = false;
};

// The second face: the header, the plan line and the two payment tabs over
// the screen's payment flow.
class CheckoutPanel final : public QWidget {
 public:
  // Needs a flow that already holds an option, because it is dereferenced right away; toPayment()
  // ensures this by calling openPanel() first. The plan line and amount are written once here, and
  // sync() doesn't refresh them, so another option needs a new panel.
  CheckoutPanel(SchoolPaymentFlow* flow, std::function<void()> onBack, std::function<void()> onHome,
                std::function<void()> onSignOut, QWidget* parent)
      : QWidget(parent), _flow(flow) {
    setObjectName(QStringLiteral("school-checkout"));
    const GroupPriceOption& option = *flow->option();
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // onBack is passed without a move because both tabs below use it again; the other two
    // callbacks are needed only by the header.
    page->addWidget(header(onBack, std::move(onHome), std::move(onSignOut)));

    const CheckoutCard placed = placeCheckoutCard(page, kPanelCardWidth);
    QFrame* card = placed.card;
    QVBoxLayout* cardColumn = placed.column;
    const QString amount = amountText(option);
    auto* planLine = pageText(QStringLiteral("Group · ") + option.durationLabel() + QStringLiteral(" [ ") +
                                  amount + QStringLiteral(" ] Subscription Plan | Amount ") + amount,
                              {15, QFont::Bold}, kBlack87, card);
    planLine->setObjectName(QStringLiteral("plan-line"));
    planLine->setAlignment(Qt::AlignCenter);
    planLine->setWordWrap(true);
    cardColumn->addWidget(planLine);

    _mpesa = new CheckoutMpesaTab(settings().mpesaBusinessNumber, amount, card);
    // The number is read from the field at the moment of the click, so the flow gets what is typed
    // then.
    connect(_mpesa, &CheckoutMpesaTab::payNow, this,
            [this] { _flow->payNow(_mpesa->phoneField()->typed()); });
    connect(_mpesa, &CheckoutMpesaTab::recheck, this, [this] { _flow->recheck(); });
    connect(_mpesa, &CheckoutMpesaTab::changePlan, this, [onBack] { onBack(); });
    _card = new CheckoutPesapalTab(card);
    connect(_card, &CheckoutPesapalTab::retry, this, [this] { _flow->retryCard(); });
    connect(_card, &CheckoutPesapalTab::changePlan, this, [onBack] { onBack(); });
    _tabs = new CheckoutTabs(_mpesa, _card, card);
    _tabs->setObjectName(QStringLiteral("checkout-tabs"));
    _tabs->setFixedHeight(kTabViewHeight + 52);
    // The card payment is opened when its tab becomes current, not when the panel is built.
    // Switching away and back calls openCardTab() again.
    connect(_tabs, &CheckoutTabs::currentChanged, this, [this](int index) {
      if (index == CheckoutTabs::kCard) _flow->openCardTab();
    });
    cardColumn->addWidget(_tabs);

    // Bound to this panel, so the link ends when the panel is deleted while the flow lives on. The
    // direct sync() shows whatever state the flow already has.
    connect(_flow, &SchoolPaymentFlow::changed, this, [this] { sync(); });
    sync();
  }

 private:
  QWidget* header(const std::function<void()>& onBack, std::function<void()> onHome,
                  std::function<void()> onSignOut) {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("checkout-header"));
    bar->setFixedHeight(kHeaderHeight);
    bar->setStyleSheet(theme::panelSheet(QStringLiteral("checkout-header"), theme::kNavy, 0));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto* back = chooserIconButton(QStringLiteral("back"), QStringLiteral("arrow_back"),
                                   QStringLiteral("Back to plan picker"), theme::kWhite, bar);
    // The header's handlers hold their own copies of the callbacks, since the parameters are gone
    // once the bar is built.
    connect(back, &QToolButton::clicked, this, [onBack] { onBack(); });
    row->addWidget(back);
    row->addWidget(
        pageText(QStringLiteral("Subscription & payment"), {16, QFont::DemiBold}, theme::kWhite, bar));
    row->addStretch(1);
    auto* home = chooserIconButton(QStringLiteral("home"), QStringLiteral("home"), QStringLiteral("Home"),
                                   theme::kWhite, bar);
    connect(home, &QToolButton::clicked, this, [onHome] { onHome(); });
    row->addWidget(home);
    auto* signOut = chooserIconButton(QStringLiteral("sign-out"), QStringLiteral("logout"),
                                      QStringLiteral("Sign out"), theme::kWhite, bar);
    connect(signOut, &QToolButton::clicked, this, [onSignOut] { onSignOut(); });
    row->addWidget(signOut);
    return bar;
  }

  // Copies the flow's state into both tabs, whichever is showing. Each state is filled anew and
  // handed over whole, so an error the flow has dropped also goes from the tab.
  void sync() {
    if (!_flow->option()) return;  // the panel is on its way out
    CheckoutMpesaTab::State mpesa;
    mpesa.busy = _flow->sending();
    mpesa.confirming = _flow->confirming();
    mpesa.accountNumber = _flow->accountNumber();
    // A running recheck sets two fields: this one blocks the tab, and the one below marks the
    // recheck itself.
    mpesa.blocked = _flow->rechecking();
    mpesa.error = _flow->mpesaError();
    mpesa.phoneError = _flow->phoneError();
    mpesa.canRecheck = _flow->canRecheck();
    mpesa.rechecking = _flow->rechecking();
    _mpesa->setState(mpesa);
    CheckoutPesapalTab::State card;
    card.loading = _flow->cardLoading();
    card.redirectUrl = _flow->redirectUrl();
    card.error = _flow->cardError();
    _card->setState(card);
  }

  // Not owned: the flow is a child of the screen and serves the next panel as well.
  SchoolPaymentFlow* _flow;
  CheckoutMpesaTab* _mpesa;
  CheckoutPesapalTab* _card;
  CheckoutTabs* _tabs;
};

}  // namespace

// Whole amounts show no decimals, others exactly two. Grouping works on the text after rounding,
// so 999.999 first becomes "1000.00" and then "1,000.00".
QString AdminSubscribeScreen::money(double amount) {
  const bool whole = amount == static_cast<double>(static_cast<qint64>(amount));
  const QString text = whole ? QString::number(static_cast<qint64>(amount)) : QString::number(amount, 'f', 2);
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  QString integer = dot < 0 ? text : text.left(dot);
  // The sign is taken off before grouping, or it would count as a digit: "-123" would come out as
  // "-,123".
  const bool negative = integer.startsWith(QLatin1Char('-'));
  if (negative) integer.remove(0, 1);
  QString grouped;
  for (qsizetype i = 0; i < integer.size(); ++i) {
    // A comma goes in where the number of digits left is a multiple of 3, but not at the start.
    // For 1500 that is at i = 1, with 4 - 1 = 3 digits left, which gives "1,500".
    if (i > 0 && (integer.size() - i) % 3 == 0) grouped += QLatin1Char(',');
    grouped += integer[i];
  }
  return (negative ? QStringLiteral("-") : QString()) + grouped + (dot < 0 ? QString() : text.mid(dot));
}

// The key is the kSchool constant, a colon and the school's id. Without an auth provider, a user,
// a school or a non-empty id, it is the constant alone.
QString AdminSubscribeScreen::payerOf(const AdminContext& context) {
  const std::optional<User> user = context.auth ? context.auth->user() : std::nullopt;
  if (user && user->school && !user->school->id.isEmpty())
    return SchoolPaymentFlow::kSchool + u':' + user->school->id.toText();
  return SchoolPaymentFlow::kSchool;
}

// The context is copied and not moved here, because payerOf() reads it within the same argument
// list, where the order of evaluation isn't fixed.
AdminSubscribeScreen::AdminSubscribeScreen(AdminContext context, QWidget* parent)
    : AdminSubscribeScreen(context, new SchoolPaymentFlow(payerOf(context)), parent) {}

AdminSubscribeScreen::AdminSubscribeScreen(AdminContext context, SchoolPaymentFlow* flow, QWidget* parent)
    : QWidget(parent), _context(std::move(context)), _flow(flow), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("school-subscribe"));
  // The screen takes ownership, so a flow handed in by the caller is deleted with it and must not
  // be deleted elsewhere.
  _flow->setParent(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  connect(_flow, &SchoolPaymentFlow::stampFailed, this,
          [this](const ErrorModel& error) { SnackBar::showError(this, error); });
  connect(_flow, &SchoolPaymentFlow::paid, this, [this](const std::optional<User>& user) {
    // The window's snack bar outlives this page.
    SnackBar::showError(this, PaymentCore::paymentReceived());
    // Without a refreshed user or a provider to store it in, there is no renewal to wait for, so
    // the current router is used.
    if (!user || !_context.auth) {
      goHome();
      return;
    }
    // Storing the user replaces the admin router (and this screen with it):
    // "home" is where the new one opens.
    _flow->leave();
    // The page must be named before setUser(), which triggers the replacement. setUser() comes
    // last because this screen may be gone afterwards.
    _context.auth->pendingAdminPage = QStringLiteral("home");
    _context.auth->setUser(*user);
  });
  toChoosePlan();
}

// The flow is a child, and children are deleted after this body has run, so it can still be called
// here.
AdminSubscribeScreen::~AdminSubscribeScreen() { _flow->leave(); }

// The old face is hidden at once but deleted later, because the call often comes from one of its
// own buttons; deleting it here would destroy the sender in the middle of its signal.
void AdminSubscribeScreen::setFace(QWidget* face) {
  if (_face) {
    _face->hide();
    _face->deleteLater();
  }
  _face = face;
  _layout->addWidget(face);
}

void AdminSubscribeScreen::toPayment(const GroupPriceOption& option, const PickedScope& scope) {
  _choosing = false;
  // Must come before the panel is made, whose constructor reads the flow's option.
  _flow->openPanel(option, scope);
  setFace(new CheckoutPanel(
      _flow, [this] { toChoosePlan(); }, [this] { goHome(); }, [this] { signOut(); }, this));
}

// Also sets up the first face from the constructor, so backToChooser() is called even when no
// panel was ever open.
void AdminSubscribeScreen::toChoosePlan() {
  _choosing = true;
  _flow->backToChooser();
  setFace(new ChooserFace([this](GroupPriceOption option, PickedScope scope) { toPayment(option, scope); },
                          [this] { signOut(); }, [this] { goHome(); }, this));
}

// Leaves the flow before navigating, since the route change may take this screen away. Without a
// router only the leave happens. The destructor calls leave() again, so it has to bear repeated
// calls.
void AdminSubscribeScreen::goHome() {
  _flow->leave();
  if (_context.router) _context.router->goNamed(QStringLiteral("home"));
}

void AdminSubscribeScreen::signOut() {
  _flow->leave();
  signOutThen(_context.auth);
}

}  // namespace ovk::admin
