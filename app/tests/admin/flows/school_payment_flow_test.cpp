/*
 * Tests SchoolPaymentFlow with a backend that holds its requests and a fake clock, so that a test
 * decides when time passes and when a reply arrives. A typical test starts a push or a card
 * checkout, answers the create with a subscription id, advances the clock until status checks pile
 * up, and answers those by id. Checks go through status, while a question asked before a new push
 * or by a recheck goes through reconcile, and the two are recorded apart. The payment ledger lives
 * outside the flow and is reset for every fixture, because an attempt left open there would hold
 * back the next push.
 */
#include "core/admin/flows/school_payment_flow.h"

#include "core/platform/scope/app_env.h"
#include "support/fake_payment_scheduler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace ovk::admin {
namespace {

using namespace std::chrono_literals;
using Flow = SchoolPaymentFlow;

// Requests held until the test answers them.
struct ScriptedBackend {
  struct Create {
    QString method, scheduleId;
    std::optional<QString> phone;
    Flow::Reply<CreatedSubscription> reply;
  };
  std::vector<Create> creates;
  // Subscription id and its reply. The reply becomes null once answered, while the entry stays, so
  // sizes keep counting requests made.
  std::vector<std::pair<QString, Flow::Reply<SubscriptionStatus>>> checks;
  std::vector<std::pair<QString, Flow::Reply<SubscriptionStatus>>> reconciles;
  std::vector<QString> stamps;
  std::vector<Flow::Reply<std::vector<SubscriptionListEntry>>> lists;
  // Read when a stamp is asked for, so a test can flip it between two checks.
  bool stampWorks = true;
  std::vector<bool> refreshWorks;  // one per refresh; true when exhausted
  int refreshes = 0;

  // The callbacks keep a pointer to this object, so it must outlive the flow that holds them.
  // Creates, checks, reconciles and lists wait for the test; stamps and user refreshes are
  // answered inside the call.
  Flow::Backend backend() {
    Flow::Backend b;
    b.create = [this](QString method, QString id, std::optional<QString> phone, auto reply) {
      creates.push_back({method, id, phone, reply});
    };
    b.status = [this](QString id, auto reply) { checks.emplace_back(id, reply); };
    b.reconcile = [this](QString id, auto reply) { reconciles.emplace_back(id, reply); };
    b.list = [this](auto reply) { lists.push_back(reply); };
    b.setScope = [this](QString id, SubscriptionApi::Scope, auto reply) {
      stamps.push_back(id);
      if (stampWorks)
        reply(Succeed<bool>{true});
      else
        reply(Failed{ErrorMessagesEn::unhandledException()});
    };
    b.refreshUser = [this](auto reply) {
      const bool works = refreshes < static_cast<int>(refreshWorks.size()) ? refreshWorks[refreshes] : true;
      // Counted before the reply, so a retry started from within the reply reads the next entry.
      // With {false} the first refresh fails and the second, past the end, works.
      ++refreshes;
      if (works)
        reply(Succeed<User>{User{}});
      else
        reply(Failed{ErrorMessagesEn::socketException()});
    };
    return b;
  }
  // Answers the create at index i, which must exist. The slug is derived from the id, so "s-1"
  // gives the account number "SLUG-s-1".
  void created(std::size_t i, const QString& id) {
    CreatedSubscription s;
    s.id = id;
    s.slug = QStringLiteral("SLUG-") + id;
    // A redirect address is filled in for the card checkout and left unset for a push.
    if (creates[i].method == QLatin1String("pesapal"))
      s.redirectUrl = QStringLiteral("http://pay.test/") + id;
    creates[i].reply(Succeed<CreatedSubscription>{s});
  }
  static ResultError<SubscriptionStatus> state(const QString& state,
                                               std::optional<QString> transaction = {}) {
    SubscriptionStatus s;
    s.state = state;
    s.transactionStatus = std::move(transaction);
    return Succeed<SubscriptionStatus>{s};
  }
  // Answers every unanswered check about `id`.
  void answer(const QString& id, const ResultError<SubscriptionStatus>& status) {
    // The exchange empties the stored reply before calling it, so no check is answered twice and
    // entries answered earlier are passed over.
    for (auto& [asked, reply] : checks)
      if (asked == id && reply) std::exchange(reply, nullptr)(status);
  }
  // Answers the last reconcile, which must be about `id`.
  void reconciled(const QString& id, const ResultError<SubscriptionStatus>& status) {
    // A failed assertion returns from this helper, not from the test that called it, so the test's
    // own expectations still run.
    ASSERT_FALSE(reconciles.empty());
    ASSERT_EQ(reconciles.back().first, id);
    ASSERT_TRUE(reconciles.back().second);
    std::exchange(reconciles.back().second, nullptr)(status);
  }
  // Answers the last list read with `entries`.
  void listed(std::vector<SubscriptionListEntry> entries) {
    ASSERT_FALSE(lists.empty());
    ASSERT_TRUE(lists.back());
    std::exchange(lists.back(), nullptr)(Succeed<std::vector<SubscriptionListEntry>>{std::move(entries)});
  }
  // Counts answered and unanswered checks alike.
  std::size_t checksOf(const QString& id) const {
    return std::count_if(checks.begin(), checks.end(), [&](const auto& c) { return c.first == id; });
  }
};

class SchoolPaymentFlowTest : public ::testing::Test {
 protected:
  // Also called by the tests at the start of each table row, so it has to work on a fixture
  // already in use. The old flow goes first, before the ledger and the recorded requests it worked
  // with are replaced.
  void SetUp() override {
    flow.reset();
    // A school of its own: nothing an earlier row left open holds it back.
    AppEnv::reset<PaymentLedger>();
    server = ScriptedBackend{};
    auto fake = std::make_unique<FakeScheduler>();
    // Taken before the move: the flow owns the scheduler from then on, and this pointer is valid
    // just as long as that flow.
    clock = fake.get();
    flow = std::make_unique<Flow>(server.backend(), std::move(fake));
    GroupPriceOption option;
    option.scheduleId = QStringLiteral("g-small-m");
    option.price = 1500;
    PickedScope scope;
    scope.programCode = QStringLiteral("FORM-2");
    // The panel supplies the schedule that a later payment is made for, so "g-small-m" is the id
    // expected in the creates.
    flow->openPanel(option, scope);
  }
  // A push created as subscription `id`.
  void push(const QString& id) {
    // Meant for a flow with nothing unsettled. Otherwise payNow asks about the earlier attempt
    // first, and there is no new create to answer on the next line.
    ASSERT_EQ(flow->payNow(QStringLiteral("712345678")), Flow::PayNow::Started);
    server.created(server.creates.size() - 1, id);
  }
  // Opening the tab is what starts the card checkout; no further call is needed.
  void card(const QString& id) {
    flow->openCardTab();
    server.created(server.creates.size() - 1, id);
  }
  // A push while the card page `cardId` is open: the card is asked about first.
  void pushBesideCard(const QString& id, const QString& cardId) {
    ASSERT_EQ(flow->payNow(QStringLiteral("712345678")), Flow::PayNow::Started);
    // The create goes out only after this answer, so the order is fixed. A pending card checkout
    // does not block the push, whereas a pending push blocks the next one.
    server.reconciled(cardId, ScriptedBackend::state(QStringLiteral("pending")));
    server.created(server.creates.size() - 1, id);
  }

  // Declared before flow and so destroyed after it, which keeps the callbacks' pointer valid to
  // the end.
  ScriptedBackend server;
  FakeScheduler* clock = nullptr;
  std::unique_ptr<Flow> flow;
};

TEST_F(SchoolPaymentFlowTest, ChecksStartAfterThirtySecondsAndStopWhenTheBudgetIsSpent) {
  push(QStringLiteral("s-1"));
  EXPECT_TRUE(flow->confirming());
  clock->advance(29999ms);
  EXPECT_EQ(server.checks.size(), 0u);
  clock->advance(1ms);
  EXPECT_EQ(server.checks.size(), 1u);
  clock->advance(10s);
  // The second check comes ten seconds after the first although that one is still unanswered: a
  // slow reply does not hold up the next check.
  EXPECT_EQ(server.checks.size(), 2u);
  server.answer(QStringLiteral("s-1"), ScriptedBackend::state(QStringLiteral("pending")));

  // Far beyond the budget. With the first check at 30 seconds and one every 10 seconds after it,
  // the 60th falls at 30 + 59 * 10 = 620 seconds.
  clock->advance(20min);
  EXPECT_EQ(server.checks.size(), 60u);
  EXPECT_EQ(flow->outcome(), Flow::Outcome::TimedOut);
  EXPECT_FALSE(flow->confirming());
  ASSERT_TRUE(flow->mpesaError());
  EXPECT_EQ(flow->mpesaError()->title, QStringLiteral("Confirmation timed out"));

  // The budget belongs to the screen state: a later push is never asked about.
  ASSERT_EQ(flow->payNow(QStringLiteral("712345678")), Flow::PayNow::Started);
  // The push that timed out is asked about before the new one goes out; hearing that it failed is
  // what releases the second create.
  server.reconciled(QStringLiteral("s-1"), ScriptedBackend::state(QStringLiteral("failed")));
  ASSERT_EQ(server.creates.size(), 2u);
  server.created(1, QStringLiteral("s-2"));
  clock->advance(5min);
  EXPECT_EQ(server.checks.size(), 60u);
  EXPECT_EQ(flow->outcome(), Flow::Outcome::TimedOut);
  EXPECT_FALSE(flow->checking());
}

TEST_F(SchoolPaymentFlowTest, FirstSuccessOfAnyAttemptEndsItOnce) {
  struct Row {
    const char* name;
    const char* first;   // answer for the push
    const char* second;  // answer for the card checkout
  };
  for (const Row& row : {Row{"push pays", "succeeded", "pending"}, Row{"card pays", "pending", "succeeded"},
                         Row{"both say paid", "succeeded", "succeeded"}}) {
    SCOPED_TRACE(row.name);
    // The spy has to be made after this call, which replaces the flow it listens to.
    SetUp();
    QSignalSpy paid(flow.get(), &Flow::paid);
    card(QStringLiteral("s-2"));
    clock->advance(5s);
    pushBesideCard(QStringLiteral("s-1"), QStringLiteral("s-2"));  // the card page is still asked about
    // Now 35 seconds after the card checkout and 30 after the push, each has been asked about
    // exactly once.
    clock->advance(30s);
    ASSERT_EQ(server.checksOf(QStringLiteral("s-1")), 1u);
    ASSERT_EQ(server.checksOf(QStringLiteral("s-2")), 1u);
    server.answer(QStringLiteral("s-1"), ScriptedBackend::state(QString::fromLatin1(row.first)));
    // In the last row this is a second success. It must neither signal paid again nor refresh the
    // user again.
    server.answer(QStringLiteral("s-2"), ScriptedBackend::state(QString::fromLatin1(row.second)));
    EXPECT_EQ(paid.count(), 1);
    EXPECT_EQ(server.refreshes, 1);
    EXPECT_EQ(flow->outcome(), Flow::Outcome::Paid);
    // Taken after the payment, to show that two more minutes bring no further check for either
    // attempt.
    const auto asked = server.checks.size();
    clock->advance(2min);
    EXPECT_EQ(server.checks.size(), asked);
  }
}

TEST_F(SchoolPaymentFlowTest, OnlySucceededCountsAsPaid) {
  QSignalSpy paid(flow.get(), &Flow::paid);
  push(QStringLiteral("s-1"));
  // None of these may end the attempt. A completed transaction does not override the
  // subscription's own state, and the state is compared with its case, so "SUCCEEDED" is not a
  // success.
  const std::vector<std::pair<const char*, ResultError<SubscriptionStatus>>> answers = {
      {"pending", ScriptedBackend::state(QStringLiteral("pending"))},
      {"transaction completed, still pending",
       ScriptedBackend::state(QStringLiteral("pending"), QStringLiteral("COMPLETED"))},
      {"another state", ScriptedBackend::state(QStringLiteral("SUCCEEDED"))},
      {"malformed reply or failure", Failed{ErrorModel::titled(QStringLiteral("HTTP 200 from status"), {})}},
  };
  // Together with the 10 seconds at the top of the loop this reaches the first check at 30
  // seconds. The following rows land on 40, 50 and 60, so each has a fresh check to answer.
  clock->advance(20s);
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    clock->advance(10s);
    server.answer(QStringLiteral("s-1"), answer);
    EXPECT_EQ(paid.count(), 0);
    EXPECT_TRUE(flow->confirming());
    EXPECT_TRUE(flow->checking());
  }
}

TEST_F(SchoolPaymentFlowTest, APushThatTimedOutIsSettledBeforeAnotherGoesOut) {
  const QString phone = QStringLiteral("712345678");
  // A reply that says nothing about the push. It must block the next one just as a pending state
  // does, since the money may still be taken.
  const Failed unknown{ErrorModel::titled(QStringLiteral("HTTP 503 from reconcile"), {})};
  struct Row {
    const char* name;
    ResultError<SubscriptionStatus> reconciled;
    // Creates in total once the reconcile is answered: 1 means the new push was held back, 2 that
    // it went out.
    std::size_t creates;
    int paid;
    QString title;  // shown when no push went out
  };
  const std::vector<Row> rows = {
      {"still pending", ScriptedBackend::state(QStringLiteral("pending")), 1, 0,
       QStringLiteral("Your last payment is still being confirmed")},
      {"unknown", unknown, 1, 0, QStringLiteral("Your last payment could not be checked")},
      {"paid meanwhile", ScriptedBackend::state(QStringLiteral("succeeded")), 1, 1, QString()},
      {"failed", ScriptedBackend::state(QStringLiteral("failed")), 2, 0, QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    QSignalSpy paid(flow.get(), &Flow::paid);
    push(QStringLiteral("s-1"));
    // 660 seconds, past the last check at 620, so the push has timed out without being settled.
    clock->advance(11min);
    ASSERT_EQ(flow->outcome(), Flow::Outcome::TimedOut);
    EXPECT_TRUE(flow->canRecheck());
    // Started covers the question about the old push too: at this point a reconcile is out but no
    // second create.
    ASSERT_EQ(flow->payNow(phone), Flow::PayNow::Started);
    EXPECT_FALSE(flow->canRecheck());
    EXPECT_FALSE(flow->mpesaError());
    EXPECT_TRUE(server.creates.size() == 1u);
    server.reconciled(QStringLiteral("s-1"), row.reconciled);
    EXPECT_EQ(server.creates.size(), row.creates);
    EXPECT_EQ(paid.count(), row.paid);
    if (!row.title.isEmpty()) {
      EXPECT_FALSE(flow->sending());
      ASSERT_TRUE(flow->mpesaError());
      EXPECT_EQ(flow->mpesaError()->title, row.title);
      // The account number still belongs to the first push, since no other subscription was made.
      EXPECT_EQ(flow->accountNumber(), QStringLiteral("SLUG-s-1"));
      EXPECT_TRUE(flow->canRecheck());
    }
  }
}

TEST_F(SchoolPaymentFlowTest, RecheckSettlesTheLastPushOrSaysItIsStillPending) {
  const QString phone = QStringLiteral("712345678");
  struct Row {
    const char* name;
    const char* state;
    int paid;
    QString title;
    // Whether the next push must ask about this one again first.
    bool stillOpen;
  };
  for (const Row& row : {Row{"pending", "pending", 0, QStringLiteral("Still pending"), true},
                         Row{"failed", "failed", 0, QStringLiteral("Payment failed"), false},
                         Row{"succeeded", "succeeded", 1, QString(), false}}) {
    SCOPED_TRACE(row.name);
    SetUp();
    QSignalSpy paid(flow.get(), &Flow::paid);
    push(QStringLiteral("s-1"));
    clock->advance(11min);
    flow->recheck();
    EXPECT_TRUE(flow->rechecking());
    // While a recheck is out, paying is ignored, so a new push cannot overtake the answer about
    // the old one.
    EXPECT_EQ(flow->payNow(phone), Flow::PayNow::Ignored);
    flow->recheck();  // one at a time
    ASSERT_EQ(server.reconciles.size(), 1u);
    server.reconciled(QStringLiteral("s-1"), ScriptedBackend::state(QString::fromLatin1(row.state)));
    EXPECT_FALSE(flow->rechecking());
    EXPECT_EQ(paid.count(), row.paid);
    // Once paid there is no error and no further push to look at.
    if (row.paid) continue;
    EXPECT_TRUE(flow->canRecheck());
    EXPECT_EQ(flow->mpesaError().value_or(ErrorModel{}).title, row.title);
    // Settled as failed, the next push goes out at once; pending, it asks first.
    ASSERT_EQ(flow->payNow(phone), Flow::PayNow::Started);
    // Pending: still one create, and a second reconcile on top of the recheck's own. Failed: a
    // second create at once, and no further reconcile.
    EXPECT_EQ(server.creates.size(), row.stillOpen ? 1u : 2u);
    EXPECT_EQ(server.reconciles.size(), row.stillOpen ? 2u : 1u);
  }
}

TEST_F(SchoolPaymentFlowTest, FailedEndsItsAttemptAndPayNowWorksAgainWhenNoneIsLeft) {
  QSignalSpy ended(flow.get(), &Flow::ended);
  card(QStringLiteral("s-2"));
  pushBesideCard(QStringLiteral("s-1"), QStringLiteral("s-2"));
  clock->advance(30s);
  server.answer(QStringLiteral("s-2"), ScriptedBackend::state(QStringLiteral("failed")));
  // The failed card checkout drops out alone. The push is still live, so the flow keeps confirming
  // and does not signal an end.
  EXPECT_EQ(flow->liveAttempts(), QStringList{QStringLiteral("s-1")});
  EXPECT_TRUE(flow->confirming());
  EXPECT_EQ(ended.count(), 0);

  server.answer(QStringLiteral("s-1"),
                ScriptedBackend::state(QStringLiteral("failed"), QStringLiteral("1032")));
  EXPECT_EQ(flow->outcome(), Flow::Outcome::Failed);
  EXPECT_FALSE(flow->confirming());
  EXPECT_FALSE(flow->checking());
  ASSERT_TRUE(flow->mpesaError());
  EXPECT_EQ(flow->mpesaError()->title, QStringLiteral("Payment failed"));
  // The transaction status of the failed attempt is carried into the message shown.
  EXPECT_TRUE(flow->mpesaError()->message->contains(QStringLiteral("1032")));
  EXPECT_EQ(flow->payNow(QStringLiteral("712345678")), Flow::PayNow::Started);
}

// A push left behind by a plan change may still take the money: it is never
// dropped, only asked about less while the chooser shows.
TEST_F(SchoolPaymentFlowTest, APushLeftBehindIsStillFollowed) {
  struct Row {
    const char* name;
    // 10 seconds is within the delay, so no check is out when the push is dropped. 35 seconds
    // leaves one check unanswered.
    std::chrono::milliseconds before;
    std::function<void(Flow&)> drop;
    bool askedOnDrop;   // leaving asks once more, for the ledger
    bool checkedAgain;  // the checks go on for it
    int paid;           // a success told to the checks still open pays through this flow
    int paidAway;       // ... or through the ledger only
  };
  GroupPriceOption other;
  other.scheduleId = QStringLiteral("g-medium-m");
  const std::vector<Row> rows = {
      {"back to the chooser during the delay", 10s, [](Flow& f) { f.backToChooser(); }, false, false, 0, 0},
      {"back to the chooser while polling", 35s, [](Flow& f) { f.backToChooser(); }, false, false, 1, 0},
      {"a new panel", 35s, [other](Flow& f) { f.openPanel(other, {}); }, false, true, 1, 0},
      {"leaving", 35s, [](Flow& f) { f.leave(); }, true, false, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    QSignalSpy paid(flow.get(), &Flow::paid);
    // The ledger is looked up after SetUp, which replaces it; a spy made earlier would listen to
    // the old one.
    QSignalSpy paidAway(PaymentCore::ledger().get(), &PaymentLedger::paidAfterLeaving);
    push(QStringLiteral("s-1"));
    clock->advance(row.before);
    const auto asked = server.checks.size();
    row.drop(*flow);
    EXPECT_EQ(flow->liveAttempts(), QStringList{QStringLiteral("s-1")});
    const auto afterDrop = server.checks.size();
    EXPECT_EQ(afterDrop, asked + (row.askedOnDrop ? 1 : 0));
    clock->advance(5min);
    EXPECT_EQ(server.checks.size() > afterDrop, row.checkedAgain);
    // In the first row there is no open check to answer, so nothing is paid and the attempt stays
    // in the ledger. When leaving, two checks are open, the one from 30 seconds and the one asked
    // on the way out, yet the payment is told once.
    server.answer(QStringLiteral("s-1"), ScriptedBackend::state(QStringLiteral("succeeded")));
    EXPECT_EQ(paid.count(), row.paid);
    EXPECT_EQ(paidAway.count(), row.paidAway);
    // The ledger lets go of the attempt exactly when the payment was told, by whichever route.
    EXPECT_EQ(PaymentCore::ledger()->attempts(flow->core().payer()).empty(), row.paid + row.paidAway > 0);
  }
}

TEST_F(SchoolPaymentFlowTest, ANewPanelAndTheChooserRedrawOnce) {
  push(QStringLiteral("s-1"));
  GroupPriceOption other;
  other.scheduleId = QStringLiteral("g-medium-m");
  // Made after the push, so the signals of the push itself are not counted.
  QSignalSpy changed(flow.get(), &Flow::changed);
  flow->openPanel(other, {});
  EXPECT_EQ(changed.count(), 1);
  flow->backToChooser();
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(SchoolPaymentFlowTest, AFailedStampIsRetriedWithEachCheckAndShownWhenItStillFailsOnSuccess) {
  QSignalSpy stampFailed(flow.get(), &Flow::stampFailed);
  QSignalSpy paid(flow.get(), &Flow::paid);
  server.stampWorks = false;
  server.refreshWorks = {false};  // the refresh is retried once
  push(QStringLiteral("s-1"));
  clock->advance(50s);
  EXPECT_EQ(server.stamps.size(), 4u);  // on create and with each of three checks
  server.answer(QStringLiteral("s-1"), ScriptedBackend::state(QStringLiteral("succeeded")));
  EXPECT_EQ(stampFailed.count(), 1);
  EXPECT_EQ(paid.count(), 1);
  EXPECT_EQ(server.refreshes, 2);
  // The refresh that worked on its second try supplies the user passed along with the signal.
  ASSERT_TRUE(paid.at(0).at(0).value<std::optional<User>>().has_value());

  // A stamp that worked on a retry stays quiet.
  SetUp();
  QSignalSpy quiet(flow.get(), &Flow::stampFailed);
  server.stampWorks = false;
  push(QStringLiteral("s-1"));
  // The stamp on create has failed by now; from here on a retry succeeds.
  server.stampWorks = true;
  clock->advance(30s);
  clock->advance(10s);
  EXPECT_EQ(server.stamps.size(), 2u);  // stamped on the first check; the second has nothing to do
  server.answer(QStringLiteral("s-1"), ScriptedBackend::state(QStringLiteral("succeeded")));
  EXPECT_EQ(quiet.count(), 0);
}

TEST_F(SchoolPaymentFlowTest, CreatesAreSentOnceAndARefusedOneStartsNoChecks) {
  // Blanks are trimmed before the check, so a phone of spaces counts as empty and sends nothing.
  EXPECT_EQ(flow->payNow(QStringLiteral("   ")), Flow::PayNow::EmptyPhone);
  EXPECT_EQ(flow->mpesaError()->title, QStringLiteral("Phone number required"));
  EXPECT_TRUE(server.creates.empty());

  EXPECT_EQ(flow->payNow(QStringLiteral(" 712345678 ")), Flow::PayNow::Started);
  // Ignored because the first create is still unanswered. Without this a double click would ask
  // for the money twice.
  EXPECT_EQ(flow->payNow(QStringLiteral("712345678")), Flow::PayNow::Ignored);
  ASSERT_EQ(server.creates.size(), 1u);
  // The surrounding blanks are gone and the country prefix is added: " 712345678 " goes out as
  // "+254712345678".
  EXPECT_EQ(server.creates[0].phone, QStringLiteral("+254712345678"));
  EXPECT_EQ(server.creates[0].scheduleId, QStringLiteral("g-small-m"));
  // A refusal: nothing was made, so no stamp, no checks, and Pay now again.
  ErrorModel invalid = ErrorMessagesEn::e422();
  invalid.code = 422;
  server.creates[0].reply(Failed{invalid});
  EXPECT_TRUE(flow->mpesaError());
  EXPECT_FALSE(flow->sending());
  EXPECT_FALSE(flow->canRecheck());

  flow->openCardTab();
  flow->openCardTab();
  flow->retryCard();  // ignored while the first card checkout runs
  // The push and one card checkout: the repeated tab opening and the retry added nothing.
  ASSERT_EQ(server.creates.size(), 2u);
  EXPECT_EQ(server.creates[1].method, QStringLiteral("pesapal"));
  ErrorModel refused = ErrorMessagesEn::unhandledException();
  refused.code = 409;
  refused.message = QStringLiteral("The payment gateway is down.");
  server.creates[1].reply(Failed{refused});
  EXPECT_EQ(flow->cardError()->message, QStringLiteral("The payment gateway is down."));
  // After the refusal no checkout is running, so the same call now sends a new create.
  flow->retryCard();
  EXPECT_EQ(server.creates.size(), 3u);

  // Without a created subscription there is no id to stamp or ask about, however much time passes.
  clock->advance(2min);
  EXPECT_TRUE(server.stamps.empty());
  EXPECT_TRUE(server.checks.empty());
}

}  // namespace
}  // namespace ovk::admin
