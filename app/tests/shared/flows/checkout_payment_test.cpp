#include "core/shared/flows/checkout_payment.h"

#include "support/answers.h"
#include "support/payment_fixture.h"
#include "support/scripted_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ovk::student {
namespace {

using namespace std::chrono_literals;
using dev::RecordedRequest;
using dev::Reply;
using Outcome = CheckoutPayment::Outcome;

constexpr const char* kPhone = "712345678";

// Holds a scripted answer on the server's thread until the test (or a later
// request) opens it: for an order of answers a release of every held reply
// cannot give. Shared with the handlers, which may outlive the test's locals.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(_mutex);
      _open = true;
    }
    _opened.notify_all();
  }
  // False if it gave up.
  bool pass() {
    std::unique_lock lock(_mutex);
    return _opened.wait_for(lock, test::kGiveUp, [&] { return _open; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _opened;
  bool _open = false;
};

class CheckoutPaymentTest : public test::PaymentTest {
 protected:
  // A flow with a short interval; `limit` bounds each status check (by
  // default past any answer's time on a busy machine).
  std::unique_ptr<CheckoutPayment> flow(std::optional<QString> profileId = QStringLiteral("p-2"),
                                        std::chrono::milliseconds interval = 5ms,
                                        std::chrono::milliseconds limit = test::kGiveUp) {
    const auto a = args(std::move(profileId));
    auto f = std::make_unique<CheckoutPayment>(CheckoutPayment::Order{a.profileId, a.program, a.plan},
                                               CheckoutPayment::Timing{interval, limit});
    QObject::connect(f.get(), &CheckoutPayment::ended, [this](Outcome o) { outcomes.push_back(o); });
    QObject::connect(f.get(), &CheckoutPayment::paid, [this] { ++paid; });
    return f;
  }
  // Each case a family of its own: nothing an earlier case left open holds it back.
  static void freshFamily() { AppEnv::reset<PaymentLedger>(); }
  static bool settled(const CheckoutPayment& f) { return !f.sending() && !f.confirming() && !f.rechecking(); }
  // Until the answers still on their way have come and been handled.
  static void linger() { ASSERT_TRUE(test::waitUntilQuiet()); }
  static QString titleOf(const std::optional<ErrorModel>& e) {
    return e ? e->title.value_or(QString()) : QString();
  }

  std::vector<Outcome> outcomes;
  int paid = 0;
};

TEST_F(CheckoutPaymentTest, SucceedsAfterTheServerDecidesAndIgnoresPressesMeanwhile) {
  auto f = flow(QStringLiteral("p-2"), 150ms);
  EXPECT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
  EXPECT_TRUE(f->sending());
  EXPECT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Ignored);
  ASSERT_TRUE(test::spinUntil([&] { return paid > 0; }));
  linger();
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Paid});
  // The demo decides at the second check.
  EXPECT_EQ(statusChecks(), 2u);
  ASSERT_EQ(creates().size(), 1u);
  const auto body = bodyOf(creates()[0]);
  EXPECT_EQ(body["payment_method"], "mpesa");
  EXPECT_EQ(body["phone_number"], "+254712345678");
  EXPECT_EQ(body["payment_schedule_id"], "ps-f2-m");
  EXPECT_EQ(body["profile_qualification_id"], "pq-2");
  EXPECT_EQ(f->checkoutRequestId().value_or(QString()).left(6), QStringLiteral("ws_CO_"));
  // Nothing answers afterwards.
  EXPECT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Ignored);
}

TEST_F(CheckoutPaymentTest, FinalAndNonFinalAnswersEndTheAttemptAsTheySay) {
  struct Case {
    const char* name;
    std::string reply;
    Outcome outcome;
    QString title;
    QString message;
    std::size_t checks;
  } cases[] = {
      {"failed with a transaction status", R"({"state":"failed","transaction":{"status":"declined"}})",
       Outcome::Failed, QStringLiteral("Payment failed"),
       QStringLiteral("The provider rejected the payment (transaction declined). Try again or change the "
                      "subscription plan."),
       1},
      {"failed without one", R"({"state":"failed"})", Outcome::Failed, QStringLiteral("Payment failed"),
       QStringLiteral("The provider rejected the payment. Try again or change the subscription plan."), 1},
      {"pending without polling_should_continue", R"({"state":"pending"})", Outcome::TimedOut,
       QStringLiteral("Confirmation timed out"),
       QStringLiteral(
           "We didn't hear back from M-Pesa in time. Check your phone for the prompt and try again."),
       1},
      {"pending until the cap", R"({"state":"pending","polling_should_continue":true})", Outcome::TimedOut,
       QStringLiteral("Confirmation timed out"),
       QStringLiteral(
           "We didn't hear back from M-Pesa in time. Check your phone for the prompt and try again."),
       30},
      // The service's model of the last failed check, in its words, never the reader's complaint.
      {"a malformed reply until the cap", R"(["not", "a status"])", Outcome::Error,
       QStringLiteral("An error has occurred."),
       QStringLiteral("Something went wrong, please try again later."), 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshFamily();
    server.clearRequests();
    outcomes.clear();
    // Checks start on the interval whether or not the last one answered: where
    // the first answer decides, the second is due only when waits give up.
    server.script("GET", "/api/subscriptions/:id/status", status(c.reply));
    auto f = flow(QStringLiteral("p-2"), c.checks == 1 ? std::chrono::milliseconds(test::kGiveUp) : 20ms);
    ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
    ASSERT_TRUE(test::spinUntil([&] { return !outcomes.empty(); }));
    linger();
    EXPECT_EQ(outcomes, std::vector<Outcome>{c.outcome});
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(f->confirming());
    EXPECT_EQ(statusChecks(), c.checks);
    EXPECT_TRUE(f->canRecheck());
    ASSERT_TRUE(f->mpesaError());
    EXPECT_EQ(titleOf(f->mpesaError()), c.title);
    EXPECT_EQ(f->mpesaError()->message.value_or(QString()), c.message);
    // Leaving asks once more about a push still open; that is this case's.
    f.reset();
    linger();
  }
}

TEST_F(CheckoutPaymentTest, ChecksThatNeverAnswerEndAtTheCapWithTheirFailure) {
  server.script("GET", "/api/subscriptions/:id/status", test::heldAnswer(R"({"state":"succeeded"})"));
  auto f = flow(QStringLiteral("p-2"), 5ms, 60ms);
  ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
  ASSERT_TRUE(test::spinUntil([&] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Error});
  EXPECT_EQ(f->pollCount(), CheckoutPayment::kMaxPolls);
  EXPECT_EQ(f->mpesaError()->code, ErrorMessagesEn::timeoutException().code);
  EXPECT_TRUE(f->canRecheck());
  EXPECT_EQ(paid, 0);
}

TEST_F(CheckoutPaymentTest, AnAnswerForTheEarlierAttemptChangesNothing) {
  // The first subscription's first check ends its attempt, answered once
  // the next check is on its way; its later checks answer "succeeded" only
  // once the second attempt runs: they are held until released.
  // Shared with the handler: the server answers on several threads, and a
  // check still on its way when the test ends outlives the test's locals.
  struct Seen {
    std::mutex mutex;
    std::string first;
    int calls = 0;
    Gate second;
  };
  auto seen = std::make_shared<Seen>();
  server.script("GET", "/api/subscriptions/:id/status", [seen](const RecordedRequest& r) {
    std::unique_lock lock(seen->mutex);
    if (seen->first.empty()) seen->first = r.param("id");
    if (r.param("id") != seen->first) return status(R"({"state":"pending","polling_should_continue":true})");
    if (++seen->calls == 1) {
      lock.unlock();
      seen->second.pass();
      return status(R"({"state":"pending"})");
    }
    seen->second.open();
    return test::heldAnswer(R"({"state":"succeeded"})");
  });
  server.script("POST", "/api/subscriptions/:id/reconcile", status(R"({"state":"failed"})"));
  const test::AnswersTakenIn answers(server);
  auto f = flow(QStringLiteral("p-2"), 100ms);
  ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
  ASSERT_TRUE(test::spinUntil([&] { return !outcomes.empty(); }));
  ASSERT_EQ(outcomes.back(), Outcome::TimedOut);
  ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
  ASSERT_TRUE(test::spinUntil([&] { return f->confirming(); }));
  // Until the first payment's late answers have all been taken in. Released
  // on every pass: an answer held after one release waits for the next.
  ASSERT_TRUE(test::spinUntil([&] {
    server.releaseStalls();
    return answers.allTakenIn();
  }));
  test::settlePosted();
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(f->confirming());
  std::string first;
  {
    std::lock_guard lock(seen->mutex);
    first = seen->first;
  }
  EXPECT_NE(f->subscriptionId().value_or(QString()), QString::fromStdString(first));
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(creates().size(), 2u);
}

TEST_F(CheckoutPaymentTest, RecheckRacingAPollLetsTheServersFinalStateStand) {
  struct Case {
    const char* name;
    std::string latePoll;
    std::string recheck;
    int paid;
    QString title;
  } cases[] = {
      {"a late failure, then still pending", R"({"state":"failed"})", R"({"state":"pending"})", 0,
       QStringLiteral("Payment failed")},
      {"a late success, then failed", R"({"state":"succeeded"})", R"({"state":"failed"})", 1, QString()},
      {"nothing late, then still pending", R"({"state":"pending"})", R"({"state":"pending"})", 0,
       QStringLiteral("Still pending")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshFamily();
    paid = 0;
    outcomes.clear();
    // The first check ends the attempt once the next is on its way; the later
    // checks are held until the recheck runs, and the recheck answers once
    // they were taken in. A status check still on its way when the case ends
    // may reach the handler later: it owns its state.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto second = std::make_shared<Gate>();
    auto recheck = std::make_shared<Gate>();
    server.script("GET", "/api/subscriptions/:id/status",
                  [calls, second, latePoll = c.latePoll](const RecordedRequest&) {
                    if (++*calls == 1) {
                      second->pass();
                      return status(R"({"state":"pending"})");
                    }
                    second->open();
                    return test::heldAnswer(latePoll);
                  });
    server.script("POST", "/api/subscriptions/:id/reconcile",
                  [recheck, answer = c.recheck](const RecordedRequest&) {
                    recheck->pass();
                    return status(answer);
                  });
    auto f = flow(QStringLiteral("p-2"), 20ms);
    ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
    ASSERT_TRUE(test::spinUntil([&] { return !outcomes.empty(); }));
    f->recheck();
    EXPECT_TRUE(f->rechecking());
    EXPECT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Ignored);
    ASSERT_TRUE(test::spinUntil([&] { return !sent("POST", "/reconcile").empty(); }));
    // Every late check held is let go, one that reaches the server meanwhile
    // too, until the recheck is the one request open.
    ASSERT_TRUE(test::spinUntil([&] {
      server.releaseStalls();
      return test::requestsOpen() == 1;
    }));
    recheck->open();
    linger();
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(titleOf(f->mpesaError()), c.title);
  }
}

TEST_F(CheckoutPaymentTest, PayNowAfterATimeOutReconcilesFirst) {
  struct Case {
    const char* name;
    Reply reconciled;
    std::size_t creates;
    int paid;
    QString title;  // shown when no new push went out
  } cases[] = {
      {"paid meanwhile: no second push", status(R"({"state":"succeeded"})"), 1, 1, QString()},
      {"failed: the new push goes out", status(R"({"state":"failed"})"), 2, 0, QString()},
      {"still pending: no second push", status(R"({"state":"pending"})"), 1, 0,
       QStringLiteral("Your last payment is still being confirmed")},
      {"unknown: no second push", Reply::json(503, R"({"message":"down"})"), 1, 0,
       QStringLiteral("Your last payment could not be checked")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshFamily();
    server.clearRequests();
    paid = 0;
    outcomes.clear();
    server.script("GET", "/api/subscriptions/:id/status", status(R"({"state":"pending"})"));
    server.script("POST", "/api/subscriptions/:id/reconcile", c.reconciled);
    auto f = flow();
    ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
    ASSERT_TRUE(test::spinUntil([&] { return !outcomes.empty(); }));
    const QString earlier = f->subscriptionId().value_or(QString());
    ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
    EXPECT_FALSE(f->mpesaError());
    EXPECT_FALSE(f->canRecheck());
    ASSERT_TRUE(test::spinUntil([&] { return outcomes.size() == 2 || f->confirming(); }));
    linger();
    EXPECT_EQ(creates().size(), c.creates);
    EXPECT_EQ(paid, c.paid);
    const auto reconciles = sent("POST", "/reconcile");
    ASSERT_EQ(reconciles.size(), 1u);
    EXPECT_EQ(reconciles[0].param("id"), earlier.toStdString());
    if (!c.title.isEmpty()) {
      // The last payment is shown again, with Recheck for it.
      EXPECT_FALSE(f->sending());
      EXPECT_TRUE(titleOf(f->mpesaError()).startsWith(c.title));
      EXPECT_EQ(f->subscriptionId().value_or(QString()), earlier);
      EXPECT_EQ(f->checkoutRequestId().value_or(QString()), QStringLiteral("ws_CO_") + earlier);
      EXPECT_TRUE(f->canRecheck());
    }
  }
}

TEST_F(CheckoutPaymentTest, APaymentStillPendingBlocksNewPushesUntilTheServerSettlesIt) {
  struct Case {
    const char* name;
    std::string settled;  // the state the first subscription reaches while blocked
    bool byRecheck;       // else by the next Pay now
    std::size_t creates;
    int paid;
  } cases[] = {
      {"it goes through: Recheck takes the user on", "succeeded", true, 1, 1},
      {"it goes through: Pay now takes the user on without a push", "succeeded", false, 1, 1},
      {"it fails: the next Pay now pushes again", "failed", false, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshFamily();
    server.clearRequests();
    paid = 0;
    outcomes.clear();
    {
      // The demo keeps every push pending until the test settles it.
      std::lock_guard lock(server.modelMutex());
      server.model().paymentRules.pollsUntilDecided = 1000000;
    }
    auto f = flow();
    ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
    ASSERT_TRUE(test::spinUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.back(), Outcome::TimedOut);
    const QString first = f->subscriptionId().value_or(QString());

    // Pressed twice while it is pending: asked about twice, never pushed again.
    for (int press = 0; press < 2; ++press) {
      ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
      ASSERT_TRUE(test::spinUntil([&] { return !f->sending(); }));
      EXPECT_EQ(titleOf(f->mpesaError()), QStringLiteral("Your last payment is still being confirmed"));
      EXPECT_EQ(f->subscriptionId().value_or(QString()), first);
      EXPECT_TRUE(f->canRecheck());
    }
    EXPECT_EQ(creates().size(), 1u);
    EXPECT_EQ(sent("POST", "/reconcile").size(), 2u);

    {
      std::lock_guard lock(server.modelMutex());
      for (auto& s : server.model().subscriptions)
        if (s.id == first.toStdString()) s.state = c.settled;
    }
    if (c.byRecheck) {
      f->recheck();
    } else {
      ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
    }
    ASSERT_TRUE(test::spinUntil([&] { return paid > 0 || f->confirming(); }));
    linger();
    EXPECT_EQ(creates().size(), c.creates);
    EXPECT_EQ(paid, c.paid);
  }
}

TEST_F(CheckoutPaymentTest, WhatFailsBeforePollingIsShownWithoutRecheck) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    Reply reply;
    QString title;  // empty: the service's own model
  } cases[] = {
      {"qualification refused", "POST", "/api/profiles/:id/qualifications",
       Reply::json(422, R"({"message":"The selected program code is invalid."})"), QString()},
      {"qualification without an id", "POST", "/api/profiles/:id/qualifications",
       Reply::json(201, R"({"qualifications":[]})"), QString()},
      {"create refused", "POST", "/api/subscriptions",
       Reply::json(422, R"({"message":"The phone number is not registered for M-Pesa."})"), QString()},
  };
  test::forEachScriptedRow(server, cases, [&](const auto& c) {
    freshFamily();
    outcomes.clear();
    server.script(c.method, c.path, c.reply);
    auto f = flow();
    ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
    ASSERT_TRUE(test::spinUntil([&] { return !outcomes.empty(); }));
    linger();
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Error});
    EXPECT_TRUE(settled(*f));
    ASSERT_TRUE(f->mpesaError());
    if (!c.title.isEmpty()) {
      EXPECT_EQ(titleOf(f->mpesaError()), c.title);
    }
    EXPECT_FALSE(f->canRecheck());
    EXPECT_EQ(statusChecks(), 0u);
  });
}

TEST_F(CheckoutPaymentTest, EmptyPhoneAndMissingProfileSendNothing) {
  EXPECT_EQ(flow()->payNow(QStringLiteral("   ")), CheckoutPayment::PayNow::EmptyPhone);
  EXPECT_EQ(flow(std::nullopt)->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::NoProfile);
  EXPECT_EQ(flow(QString())->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::NoProfile);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CheckoutPaymentTest, LeavingStopsPollingAndLaterAnswersDoNothing) {
  server.script("GET", "/api/subscriptions/:id/status", test::heldAnswer(R"({"state":"succeeded"})"));
  auto f = flow(QStringLiteral("p-2"), 20ms);
  ASSERT_EQ(f->payNow(QString::fromLatin1(kPhone)), CheckoutPayment::PayNow::Started);
  ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() > 0; }));
  f->leave();
  // Polls go out every 20 ms while earlier ones wait for their answer: those
  // still open may not have reached the server yet, but no other may follow.
  const std::size_t checks = statusChecks();
  const std::size_t onTheirWay = test::requestsOpen();
  // Every answer held is let go, one that reaches the server meanwhile too.
  ASSERT_TRUE(test::spinUntil([&] {
    server.releaseStalls();
    return test::requestsOpen() == 0;
  }));
  linger();
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_LE(statusChecks(), checks + onTheirWay);
}

TEST_F(CheckoutPaymentTest, CardCheckoutStartsOncePerScreenUntilTryAgain) {
  auto f = flow();
  f->startCardCheckout(QString());
  EXPECT_TRUE(f->cardLoading());
  f->startCardCheckout(QString());
  ASSERT_TRUE(test::spinUntil([&] { return !f->cardLoading(); }));
  ASSERT_EQ(creates().size(), 1u);
  const auto body = bodyOf(creates()[0]);
  EXPECT_EQ(body["payment_method"], "pesapal");
  EXPECT_FALSE(body.contains("phone_number"));
  EXPECT_TRUE(f->redirectUrl().value_or(QString()).contains(QStringLiteral("/checkout/card/")));

  // With digits on the mobile-money tab they go along.
  auto typed = flow();
  typed->startCardCheckout(QString::fromLatin1(kPhone));
  ASSERT_TRUE(test::spinUntil([&] { return !typed->cardLoading(); }));
  EXPECT_EQ(bodyOf(creates().back())["phone_number"], "+254712345678");
}

TEST_F(CheckoutPaymentTest, NoRedirectUrlThenTryAgainCreatesAnew) {
  server.script("POST", "/api/subscriptions",
                Reply::json(201, R"({"subscription":{"id":"s-9"},"payment":{}})"), 1);
  auto f = flow();
  f->startCardCheckout(QString());
  ASSERT_TRUE(test::spinUntil([&] { return !f->cardLoading(); }));
  EXPECT_EQ(titleOf(f->cardError()), QStringLiteral("No redirect URL"));
  EXPECT_FALSE(f->redirectUrl());
  f->retryCard(QString());
  ASSERT_TRUE(test::spinUntil([&] { return !f->cardLoading(); }));
  EXPECT_FALSE(f->cardError());
  EXPECT_TRUE(f->redirectUrl());
  EXPECT_EQ(creates().size(), 2u);

  auto orphan = flow(std::nullopt);
  orphan->startCardCheckout(QString());
  EXPECT_EQ(titleOf(orphan->cardError()), QStringLiteral("Profile context missing"));
  EXPECT_EQ(creates().size(), 2u);
}

}  // namespace
}  // namespace ovk::student
