// The ways a payer could be asked to pay twice, walked in both apps against
// the devserver with held, refused and cut replies: for each, how many
// creates reached the server and what the checkout says.

#include "core/admin/flows/school_payment_flow.h"
#include "core/platform/scope/app_env.h"
#include "core/shared/flows/checkout_payment.h"
#include "core/shared/flows/payment_core.h"
#include "support/answers.h"
#include "support/fake_payment_scheduler.h"
#include "support/learning_fixture.h"
#include "support/school_plan_sample.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

// Only status checks are given a short limit: the row that holds them waits
// them out. Every other request keeps the usual limit, so a loaded machine
// does not time out a request a row did not mean to lose.
constexpr std::chrono::milliseconds kStatusLimit{300};
constexpr std::chrono::milliseconds kGrace{600};

// One app's checkout as its screen drives it.
class Checkout {
 public:
  virtual ~Checkout() = default;
  virtual void open(bool otherPlan) = 0;
  virtual void payNow(const QString& phone) = 0;
  virtual void openCardTab() = 0;
  // The push's status checks have all been given up.
  virtual void waitOutChecks() = 0;
  virtual const PaymentCore& core() const = 0;
  virtual void leave() = 0;

  bool idle() const { return !core().sending() && !core().cardLoading() && !core().rechecking(); }
  QString mpesaTitle() const { return core().mpesaError().value_or(ErrorModel{}).title.value_or(QString()); }
  QString cardTitle() const { return core().cardError().value_or(ErrorModel{}).title.value_or(QString()); }
};

class StudentCheckout final : public Checkout {
 public:
  void open(bool otherPlan) override {
    ProgramOption program;
    program.id = QStringLiteral("12");
    program.code = QStringLiteral("FORM-2");
    SubscriptionPlanLookup plan;
    plan.id = otherPlan ? QStringLiteral("ps-f2-w") : QStringLiteral("ps-f2-m");
    plan.name = QStringLiteral("Monthly");
    _flow.reset();
    _flow = std::make_unique<CheckoutPayment>(CheckoutPayment::Order{QStringLiteral("p-2"), program, plan},
                                              CheckoutPayment::Timing{50ms, kStatusLimit, kGrace});
  }
  void payNow(const QString& phone) override { _flow->payNow(phone); }
  void openCardTab() override { _flow->startCardCheckout(QString()); }
  void waitOutChecks() override {
    ASSERT_TRUE(test::spinUntil([&] { return !_flow->confirming(); }));
  }
  const PaymentCore& core() const override { return _flow->core(); }
  void leave() override { _flow.reset(); }

 private:
  std::unique_ptr<CheckoutPayment> _flow;
};

class SchoolCheckout final : public Checkout {
 public:
  void open(bool otherPlan) override {
    if (!_flow) {
      auto fake = std::make_unique<admin::FakeScheduler>();
      _clock = fake.get();
      _flow = std::make_unique<admin::SchoolPaymentFlow>(
          admin::SchoolPaymentFlow::Backend::standard(kStatusLimit), std::move(fake),
          admin::SchoolPaymentFlow::kSchool, PaymentCore::Timing{kGrace});
    }
    GroupPriceOption option = test::formTwoSmall();
    if (otherPlan) option.scheduleId = QStringLiteral("ps-gf2-s-t");
    _flow->openPanel(option, test::formTwoScope());
  }
  void payNow(const QString& phone) override { _flow->payNow(phone); }
  void openCardTab() override { _flow->openCardTab(); }
  void waitOutChecks() override {
    _clock->advance(11min);
    ASSERT_FALSE(_flow->confirming());
  }
  const PaymentCore& core() const override { return _flow->core(); }
  void leave() override {
    if (_flow) _flow->leave();
    _flow.reset();
  }

 private:
  admin::FakeScheduler* _clock = nullptr;
  std::unique_ptr<admin::SchoolPaymentFlow> _flow;
};

class MoneyPathsTest : public test::LearningServiceTest {
 public:
  std::size_t creates() const {
    std::size_t n = 0;
    for (const auto& r : server.requests())
      if (r.method == "POST" && r.path == "/api/subscriptions") ++n;
    return n;
  }
  std::string lastPhoneSent() const {
    std::string phone;
    for (const auto& r : server.requests())
      if (r.method == "POST" && r.path == "/api/subscriptions")
        phone = nlohmann::json::parse(r.body).value("phone_number", std::string());
    return phone;
  }
  // A create the server applies whose answer never arrives (the connection
  // goes before it): the same unknown outcome as one held past the limit,
  // without a time-out that a loaded machine could also hit elsewhere.
  void loseCreateAnswer() {
    server.script(
        "POST", "/api/subscriptions",
        [this](const dev::RecordedRequest& request) {
          Reply reply = server.modelReply(request);
          reply.fault = Reply::Fault::DropConnection;
          return reply;
        },
        1);
  }
  // A create cut before the server made anything.
  void cutCreate() {
    Reply cut;
    cut.fault = Reply::Fault::DropConnection;
    server.script("POST", "/api/subscriptions", cut, 1);
  }
  // A create that has not reached the server yet.
  void stallCreateUnmade() {
    Reply stalled = Reply::json(201, "{}");
    stalled.fault = Reply::Fault::StallBody;
    stalled.faultAfter = 0;
    server.script("POST", "/api/subscriptions", stalled, 1);
  }
  void refuseCreate() {
    server.script("POST", "/api/subscriptions",
                  Reply::json(422, R"({"message":"The phone number is not registered for M-Pesa."})"), 1);
  }
  void holdChecks() {
    server.script("GET", "/api/subscriptions/:id/status", test::heldAnswer(R"({"state":"succeeded"})"));
  }

 protected:
  // Every push stays pending: only a row's own scripts end one.
  void keepPending() {
    const Reply pending = Reply::json(200, R"({"state":"pending","polling_should_continue":true})");
    server.script("GET", "/api/subscriptions/:id/status", pending);
    server.script("POST", "/api/subscriptions/:id/reconcile", pending);
  }
  // What an earlier row left open ends, so rows stay apart.
  void startRow() {
    server.clearScripts();
    {
      std::lock_guard lock(server.modelMutex());
      for (auto& s : server.model().subscriptions)
        if (s.state == "pending") s.state = "failed";
    }
    server.clearRequests();
    AppEnv::reset<PaymentLedger>();
    keepPending();
  }
  void runRows(Checkout& app);
};

const QString kTypedPhone = QStringLiteral("0712345678");

QString titleOf(const ErrorModel& model) { return model.title.value_or(QString()); }

void waitIdle(const Checkout& c) {
  ASSERT_TRUE(test::spinUntil([&] { return c.idle(); }));
}

void payNow(Checkout& c) {
  c.payNow(kTypedPhone);
  waitIdle(c);
}

void pushUnanswered(MoneyPathsTest& t, Checkout& c) {
  t.loseCreateAnswer();
  c.payNow(kTypedPhone);
  ASSERT_TRUE(test::spinUntil([&] { return c.core().outcome() == PaymentCore::Outcome::Unknown; }));
  EXPECT_EQ(c.mpesaTitle(), titleOf(PaymentCore::createUnanswered()));
  EXPECT_TRUE(c.core().canRecheck());
}

void pushConfirming(Checkout& c) {
  c.payNow(kTypedPhone);
  ASSERT_TRUE(test::spinUntil([&] { return c.core().confirming(); }));
}

void openCardTab(Checkout& c) {
  c.openCardTab();
  waitIdle(c);
}

struct Row {
  const char* name;
  std::function<void(MoneyPathsTest&, Checkout&)> walk;
  std::size_t creates;
  QString mpesaTitle;  // empty: not looked at
  QString cardTitle;   // empty: not looked at
};

void MoneyPathsTest::runRows(Checkout& app) {
  const QString unconfirmed = titleOf(PaymentCore::lastPaymentUnconfirmed());
  const QString pushOpen = titleOf(PaymentCore::pushStillOpen());
  const Row rows[] = {
      {"the create applied and unanswered, then Pay now",
       [](MoneyPathsTest& t, Checkout& c) {
         pushUnanswered(t, c);
         payNow(c);
       },
       1, unconfirmed, QString()},
      {"the create applied and unanswered, then the card tab",
       [](MoneyPathsTest& t, Checkout& c) {
         pushUnanswered(t, c);
         openCardTab(c);
       },
       1, QString(), pushOpen},
      {"the create applied and unanswered, then another plan",
       [](MoneyPathsTest& t, Checkout& c) {
         pushUnanswered(t, c);
         c.open(true);
         payNow(c);
       },
       1, unconfirmed, QString()},
      {"a create still under way, then another plan whose list does not hold it yet",
       [](MoneyPathsTest& t, Checkout& c) {
         t.stallCreateUnmade();
         c.payNow(kTypedPhone);
         ASSERT_TRUE(test::spinUntil([&] { return t.creates() == 1; }));
         c.open(true);
         payNow(c);
       },
       1, titleOf(PaymentCore::createUnderWay()), QString()},
      {"a push confirming, then the card tab, another plan, and leaving and coming back",
       [](MoneyPathsTest&, Checkout& c) {
         pushConfirming(c);
         openCardTab(c);
         EXPECT_EQ(c.cardTitle(), titleOf(PaymentCore::pushStillOpen()));
         c.open(true);
         EXPECT_EQ(c.mpesaTitle(), titleOf(PaymentCore::lastPaymentUnconfirmed()));
         // Its paybill account is not offered beside the other plan's amount.
         EXPECT_FALSE(c.core().pushSlug());
         EXPECT_FALSE(c.core().checkoutRequestId());
         payNow(c);
         EXPECT_EQ(c.mpesaTitle(), titleOf(PaymentCore::lastPaymentUnconfirmed()));
         c.leave();
         c.open(false);
         EXPECT_TRUE(c.core().canRecheck());
         payNow(c);
       },
       1, unconfirmed, QString()},
      {"a refused create, then Pay now: the second create is right",
       [](MoneyPathsTest& t, Checkout& c) {
         t.refuseCreate();
         payNow(c);
         EXPECT_FALSE(c.core().canRecheck());
         pushConfirming(c);
         EXPECT_EQ(t.lastPhoneSent(), "+254712345678");
       },
       2, QString(), QString()},
      {"status checks held past their limit, then Pay now",
       [](MoneyPathsTest& t, Checkout& c) {
         t.holdChecks();
         pushConfirming(c);
         c.waitOutChecks();
         // Every check given up on this side before the next press.
         ASSERT_TRUE(test::spinUntil([] { return test::requestsOpen() == 0; }));
         payNow(c);
       },
       1, unconfirmed, QString()},
      {"a create cut before the server made it: held back until it can no longer land",
       [](MoneyPathsTest& t, Checkout& c) {
         t.cutCreate();
         c.payNow(kTypedPhone);
         ASSERT_TRUE(test::spinUntil([&] { return c.core().outcome() == PaymentCore::Outcome::Unknown; }));
         payNow(c);
         EXPECT_EQ(c.mpesaTitle(), titleOf(PaymentCore::lastPaymentNotArrived()));
         EXPECT_EQ(t.creates(), 1u);
         // A cut create might still reach the server for a while; then a new one may go.
         const auto ledger = PaymentCore::ledger();
         ASSERT_TRUE(test::spinUntil([&] {
           const auto& open = ledger->attempts(c.core().payer());
           return std::all_of(open.begin(), open.end(),
                              [](const auto& a) { return a.landsNoLaterThan.hasExpired(); });
         }));
         pushConfirming(c);
       },
       2, QString(), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    startRow();
    app.open(false);
    row.walk(*this, app);
    EXPECT_EQ(creates(), row.creates);
    if (!row.mpesaTitle.isEmpty()) {
      EXPECT_EQ(app.mpesaTitle(), row.mpesaTitle);
    }
    if (!row.cardTitle.isEmpty()) {
      EXPECT_EQ(app.cardTitle(), row.cardTitle);
    }
    app.leave();
    server.releaseStalls();
    ASSERT_TRUE(test::waitUntilQuiet());
  }
}

TEST_F(MoneyPathsTest, StudentCheckout) {
  signInDemo(1);
  StudentCheckout app;
  runRows(app);
}

TEST_F(MoneyPathsTest, SchoolCheckout) {
  signInDemo(3);
  SchoolCheckout app;
  runRows(app);
}

}  // namespace
}  // namespace ovk
