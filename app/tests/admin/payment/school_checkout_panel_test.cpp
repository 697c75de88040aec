/*
 * Walks the school checkout at "/payment" from a chosen plan through a phone push or a card page
 * to the return home. The page's payment flow runs on a fake scheduler, so status checks and time
 * limits move only when a test advances the clock, while requests, replies and page changes are
 * real and need the event loop to spin. The tests compare what the widgets show with the requests
 * the server recorded, above all the number of creates, since one payment must not become two.
 * Where a test settles a payment itself, it changes the server's model under the model's mutex.
 */
#include "core/admin/flows/school_payment_flow.h"
#include "core/shared/flows/payment_core.h"
#include "support/admin_fixture.h"
#include "support/answers.h"
#include "support/fake_payment_scheduler.h"
#include "support/school_plan_sample.h"
#include "ui/admin/payment/subscribe_screen.h"
#include "ui/admin/setting/account_details.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/checkout/checkout_widgets.h"
#include "ui/shared/components/checkout/picker_kit.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ovk::admin {
namespace {

using namespace std::chrono_literals;
using dev::Reply;

using test::formTwoScope;
using test::formTwoSmall;

class SchoolCheckoutPanelTest : public test::AdminTest {
 protected:
  // The sign-in belongs here because openPayment() calls start(), and the admin has to be signed
  // in by then.
  void SetUp() override {
    AdminTest::SetUp();
    signInAdmin();
  }
  // "/payment" with its checks on the test's clock.
  AdminSubscribeScreen* openPayment() {
    // Only the payment page is replaced and the others stay the default ones. The change must be
    // made before start() takes the pages.
    AdminPages pages = defaultAdminPages();
    pages.payment = [this](const router::RouteState&, const AdminContext& c) {
      auto fake = std::make_unique<FakeScheduler>();
      // The flow takes ownership of the scheduler, so the plain pointer is taken before the move,
      // which leaves "fake" null. It is good only as long as that flow lives, and building the
      // page again points it at the new scheduler.
      clock = fake.get();
      return new AdminSubscribeScreen(
          c, new SchoolPaymentFlow(SchoolPaymentFlow::Backend::standard(), std::move(fake)));
    };
    start(std::move(pages));
    return open<AdminSubscribeScreen>(QStringLiteral("/payment"));
  }
  // Matches any path that contains the part, so "/status" finds the checks of every subscription.
  // The records come back as copies in the order the server lists them.
  std::vector<dev::RecordedRequest> sent(const std::string& method, const std::string& part) const {
    std::vector<dev::RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.method == method && r.path.find(part) != std::string::npos) out.push_back(r);
    return out;
  }
  // Only the exact path counts as a create. The substring match of sent() alone would also count
  // posts to longer paths below it.
  std::vector<dev::RecordedRequest> creates() const {
    std::vector<dev::RecordedRequest> out;
    for (const auto& r : sent("POST", "/api/subscriptions"))
      if (r.path == "/api/subscriptions") out.push_back(r);
    return out;
  }
  static nlohmann::json bodyOf(const dev::RecordedRequest& r) { return nlohmann::json::parse(r.body); }
  // A failed ASSERT here leaves only this helper, not the test that called it. Pressing twice in a
  // row is allowed: the number is simply set again before the click.
  static void pay(QWidget* face, const QString& digits) {
    auto* phone = face->findChild<QLineEdit*>(QStringLiteral("phone"));
    ASSERT_TRUE(phone);
    phone->setText(digits);
    auto* payNow = face->findChild<CheckoutPrimaryGreenButton*>(QStringLiteral("pay-now"));
    ASSERT_TRUE(payNow);
    QTest::mouseClick(payNow, Qt::LeftButton);
  }

  // Null until the page has been built, so openPayment() must come before any advance().
  FakeScheduler* clock = nullptr;
};

TEST_F(SchoolCheckoutPanelTest, MoneyGroupsThousands) {
  // Whole amounts show no decimals and others exactly two: 2499.5 becomes "2,499.50" and
  // 1234567.891 is rounded to "1,234,567.89". Zero stays "0".
  const std::vector<std::pair<double, const char*>> rows = {
      {1500, "1,500"}, {2499.5, "2,499.50"}, {1234567.891, "1,234,567.89"}, {0, "0"}, {999, "999"}};
  for (const auto& [amount, text] : rows) {
    SCOPED_TRACE(amount);
    EXPECT_EQ(AdminSubscribeScreen::money(amount), QString::fromLatin1(text));
  }
}

TEST_F(SchoolCheckoutPanelTest, APushSendsTheNumberAndStampsTheScopeThenPaysAndGoesHome) {
  auto* screen = openPayment();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->choosing());
  screen->toPayment(formTwoSmall(), formTwoScope());
  // The face is read after toPayment(), so the lookups search the payment step and not the
  // chooser.
  QWidget* face = screen->face();

  pay(face, QString());  // nothing typed: nothing sent
  auto* error = face->findChild<CheckoutErrorBlock*>(QStringLiteral("error-block"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->titleLabel()->text(), QStringLiteral("Phone number required"));
  EXPECT_TRUE(creates().empty());

  pay(face, QStringLiteral("712345678"));
  pay(face, QStringLiteral("712345678"));  // pressed again before the reply
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->confirming(); }));
  // Two presses gave one create: the second came while the first was still being sent.
  ASSERT_EQ(creates().size(), 1u);
  const auto create = bodyOf(creates()[0]);
  EXPECT_EQ(create["payment_method"], "mpesa");
  EXPECT_EQ(create["payment_schedule_id"], "ps-gf2-s-m");
  // The nine digits typed go out in international form, with +254 in front.
  EXPECT_EQ(create["phone_number"], "+254712345678");
  EXPECT_FALSE(create.contains("profile_qualification_id"));
  // The scope goes out in a request of its own, which may reach the server after the confirming
  // state has begun, so it is waited for.
  ASSERT_TRUE(test::spinUntil([&] { return sent("POST", "/scope").size() == 1; }));
  EXPECT_EQ(bodyOf(sent("POST", "/scope")[0]),
            nlohmann::json::parse(R"({"education_track_code":"844","certification_code":"SECONDARY_844",
              "program_code":"FORM-2","program_level_code":"F2","program_level_id":"12"})"));
  EXPECT_TRUE(face->findChild<QWidget*>(QStringLiteral("confirming"))->isVisibleTo(face));

  // The demo decides a school push on its second check, 40 s after the create.
  clock->advance(30s);
  // By 30 s one check has gone out. The next 10 s bring the second, which settles the push, hence
  // the two status requests counted at the end.
  ASSERT_TRUE(test::spinUntil([&] { return sent("GET", "/status").size() == 1; }));
  // This must be taken before the clock moves on. A QPointer turns null when its router is
  // destroyed, so the wait below also notices a new router that happens to sit at the old address.
  QPointer<router::Router> before = &router();
  clock->advance(10s);
  // The stored user renews the router, and the renewed one opens on "home"
  // without building its first page on the way.
  ASSERT_TRUE(test::spinUntil([&] { return before.isNull() || &router() != before.data(); }));
  ASSERT_TRUE(test::spinUntil([&] { return app->view().currentPage() != nullptr; }));
  EXPECT_EQ(router().location(), QStringLiteral("/home"));
  // Being paid leads straight home: no account page may have been built on the way, and none may
  // be left pending for later.
  EXPECT_EQ(app->findChildren<AdminAccountDetails*>().size(), 0);
  ASSERT_TRUE(auth->user());
  EXPECT_FALSE(auth->pendingAdminPage);
  EXPECT_EQ(sent("GET", "/status").size(), 2u);
}

// A refused create shows the error model's words on the tab it came from:
// the server's message where it sends one, never the status, the address or
// the reply's body; a create without an answer says so.
TEST_F(SchoolCheckoutPanelTest, ARefusedCreateShowsTheModelsWordsOnEitherTab) {
  Reply dropped;
  dropped.fault = Reply::Fault::DropConnection;
  const struct Failure {
    const char* name;
    Reply reply;
    QString title, message;
  } failures[] = {
      {"message", Reply::json(409, R"({"message":"The payment gateway is down."})"),
       QStringLiteral("An error has occurred."), QStringLiteral("The payment gateway is down.")},
      {"html", Reply::text(400, "<html><body>Bad request</body></html>", "text/html"),
       QStringLiteral("An error has occurred."),
       QStringLiteral("Something went wrong, please try again later.")},
      // No answer is no refusal: it is told as such (last, as it holds back every later create).
      {"dropped", dropped, PaymentCore::createUnanswered().title.value_or(QString()),
       PaymentCore::createUnanswered().message.value_or(QString())},
  };
  auto* screen = openPayment();
  ASSERT_TRUE(screen);
  // The card tab goes first and skips the dropped connection, which makes five rounds: two on the
  // card tab, then three on the other, with the unanswered create as the very last.
  for (const bool card : {true, false}) {
    for (const Failure& f : failures) {
      if (card && f.reply.fault == Reply::Fault::DropConnection) continue;
      SCOPED_TRACE(std::string(card ? "card " : "M-pesa ") + f.name);
      screen->toChoosePlan();
      screen->toPayment(formTwoSmall(), formTwoScope());
      QWidget* face = screen->face();
      // Clearing first drops any answer left from the round before. The new one must be in place
      // before the tab change or the press that sends the create.
      server.clearScripts();
      server.script("POST", "/api/subscriptions", f.reply, 1);
      if (card) {
        // Choosing the card tab is enough to send a create, while the phone tab waits for its
        // button.
        face->findChild<CheckoutTabs*>()->setCurrentIndex(CheckoutTabs::kCard);
        ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->cardError().has_value(); }));
      } else {
        pay(face, QStringLiteral("712345678"));
        // The error alone is not enough here: the flow must also have finished sending, so that
        // the next round does not start on top of this one.
        ASSERT_TRUE(
            test::spinUntil([&] { return screen->flow()->mpesaError() && !screen->flow()->sending(); }));
      }
      // The flow's error is set by now, but the labels may still have posted updates to handle
      // before their texts are read.
      test::settlePosted();
      // The plain texts shown (the instructions' own markup aside).
      QStringList shown;
      for (QLabel* label : face->findChildren<QLabel*>())
        if (label->isVisibleTo(face) && !label->text().isEmpty() && label->textFormat() == Qt::PlainText)
          shown << label->text();
      EXPECT_TRUE(shown.contains(f.title)) << shown.join(u'|').toStdString();
      EXPECT_TRUE(shown.contains(f.message)) << shown.join(u'|').toStdString();
      // Every visible plain text is checked, not just the error block, so a leaked status, server
      // address, JSON brace or HTML tag fails the test wherever it shows.
      for (const QString& text : shown) {
        EXPECT_FALSE(text.contains(QStringLiteral("HTTP")) || text.contains(QStringLiteral("127.0.0.1")) ||
                     text.contains(u'{') || text.contains(u'<'))
            << text.toStdString();
      }
    }
  }
}

TEST_F(SchoolCheckoutPanelTest, TheCardTabStartsOneCheckoutAndTryAgainAnother) {
  auto* screen = openPayment();
  ASSERT_TRUE(screen);
  screen->toPayment(formTwoSmall(), formTwoScope());
  auto* tabs = screen->face()->findChild<CheckoutTabs*>();
  ASSERT_TRUE(tabs);
  // The refusal has to be scripted before the first tab change, because that change already sends
  // the create.
  server.script("POST", "/api/subscriptions", Reply::json(409, R"({"message":"gateway down"})"), 1);
  tabs->setCurrentIndex(CheckoutTabs::kCard);
  tabs->setCurrentIndex(CheckoutTabs::kMpesa);
  // Leaving the card tab and coming back while the first create is still unanswered must not send
  // another, so one create is counted below.
  tabs->setCurrentIndex(CheckoutTabs::kCard);
  auto* tryAgain = screen->face()->findChild<CheckoutPrimaryGreenButton*>(QStringLiteral("try-again"));
  ASSERT_TRUE(tryAgain);
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->cardError().has_value(); }));
  EXPECT_EQ(creates().size(), 1u);
  EXPECT_EQ(screen->flow()->cardError()->message, QStringLiteral("gateway down"));

  // The scripted refusal was good for one request only, so this second create gets the demo's
  // answer and with it a page to open.
  QTest::mouseClick(tryAgain, Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->redirectUrl().has_value(); }));
  ASSERT_EQ(creates().size(), 2u);
  EXPECT_EQ(bodyOf(creates()[1])["payment_method"], "pesapal");
  EXPECT_FALSE(bodyOf(creates()[1]).contains("phone_number"));
}

TEST_F(SchoolCheckoutPanelTest, APushStillPendingAfterTheBudgetIsNotPushedAgainAndRecheckCanPayIt) {
  {
    // The demo keeps the push pending until the test settles it.
    std::lock_guard lock(server.modelMutex());
    // Far more checks than this test makes: the flow gives up after 60, so the demo cannot settle
    // the push by itself.
    server.model().paymentRules.schoolPollsUntilDecided = 1000000;
  }
  auto* screen = openPayment();
  ASSERT_TRUE(screen);
  screen->toPayment(formTwoSmall(), formTwoScope());
  QWidget* face = screen->face();
  pay(face, QStringLiteral("712345678"));
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->confirming(); }));
  ASSERT_EQ(creates().size(), 1u);
  ASSERT_TRUE(test::spinUntil([&] { return !sent("POST", "/scope").empty(); }));
  // The id in the scope request's path names the subscription of the first push. It is used below
  // to recognise the reconcile and to settle the right entry in the model.
  const std::string first = sent("POST", "/scope")[0].param("id");
  // Eleven minutes go past the whole budget in one step. The outcome is there at once because it
  // hangs on the fake clock, but the 60 status requests are real and have to be waited for.
  clock->advance(11min);
  ASSERT_EQ(screen->flow()->outcome(), SchoolPaymentFlow::Outcome::TimedOut);
  ASSERT_TRUE(test::spinUntil([&] { return sent("GET", "/status").size() == 60; }));

  auto* error = face->findChild<CheckoutErrorBlock*>(QStringLiteral("error-block"));
  auto* recheck = face->findChild<QPushButton*>(QStringLiteral("recheck"));
  ASSERT_TRUE(error && recheck);
  // Paying again after the time limit first asks the server about the old push. As that one is
  // still pending, the press ends in one reconcile and no second create.
  pay(face, QStringLiteral("712345678"));
  ASSERT_TRUE(test::spinUntil([&] { return !screen->flow()->sending(); }));
  EXPECT_EQ(creates().size(), 1u);
  ASSERT_EQ(sent("POST", "/reconcile").size(), 1u);
  EXPECT_EQ(sent("POST", "/reconcile")[0].param("id"), first);
  EXPECT_EQ(error->titleLabel()->text(), QStringLiteral("Your last payment is still being confirmed"));
  EXPECT_TRUE(recheck->isVisibleTo(face));
  face->window()->resize(900, 700);
  shoot(face->window(), QStringLiteral("school-mpesa-still-confirming-900"));

  {
    // The lock ends with this block, before the click, since the server needs the mutex to answer
    // the recheck.
    std::lock_guard lock(server.modelMutex());
    for (auto& s : server.model().subscriptions)
      if (s.id == first) s.state = "succeeded";
  }
  QTest::mouseClick(recheck, Qt::LeftButton);
  ASSERT_TRUE(test::spinUntil([&] { return router().location() == QStringLiteral("/home"); }));
  EXPECT_EQ(creates().size(), 1u);
}

// Without the tracks nothing can be chosen: the chooser offers a new load.
TEST_F(SchoolCheckoutPanelTest, AChooserWhoseFirstLoadFailedOffersTryAgain) {
  // Only the first load fails, so the one behind "Try again" gets the demo's tracks.
  server.script("GET", "/api/lookups/education-tracks", Reply::json(500, R"({"message":"down"})"), 1);
  auto* screen = openPayment();
  ASSERT_TRUE(screen);
  BusyButton* tryAgain = nullptr;
  ASSERT_TRUE(test::spinUntil([&] {
    // The button is looked up on every turn of the wait, because it may not be there or not be
    // visible until the failed reply has been handled.
    tryAgain = screen->face()->findChild<BusyButton*>(QStringLiteral("try-again"));
    return tryAgain && tryAgain->isVisibleTo(screen);
  }));
  QTest::mouseClick(tryAgain, Qt::LeftButton);
  auto* tracks = screen->face()->findChild<PickerDropdown*>(QStringLiteral("track-picker"));
  ASSERT_TRUE(tracks);
  ASSERT_TRUE(test::spinUntil(
      [&] { return tracks->isVisibleTo(screen) && tracks->findText(QStringLiteral("8-4-4 System")) >= 0; }));
}

// A card paid on its page, then Home: the app says so and the bar shows the
// new days, though the checkout was gone before anything checked.
TEST_F(SchoolCheckoutPanelTest, ACardPaidBeforeLeavingByHomeIsToldAndShown) {
  auto* screen = openPayment();
  ASSERT_TRUE(screen);
  // The label is looked up on each call, as the bar can be built anew in between. A missing label
  // gives an empty text, so the wait below treats it as not shown yet.
  const auto daysShown = [&] {
    auto* days = app->findChild<QLabel*>(QStringLiteral("admin-bar-days"));
    return days ? days->text() : QString();
  };
  screen->toPayment(formTwoSmall(), formTwoScope());
  screen->face()->findChild<CheckoutTabs*>()->setCurrentIndex(CheckoutTabs::kCard);
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->redirectUrl().has_value(); }));
  // The demo's card page pays once opened.
  ASSERT_TRUE(test::spinUntil([&] { return !sent("GET", "/checkout/card/").empty(); }));
  QPointer<router::Router> before = &router();
  screen->face()->findChild<QToolButton*>(QStringLiteral("home"))->click();
  // The paid subscription renews the router here too, so its location is read only after the
  // change and once a page is current.
  ASSERT_TRUE(test::spinUntil([&] { return before.isNull() || &router() != before.data(); }));
  ASSERT_TRUE(test::spinUntil([&] { return app->view().currentPage() != nullptr; }));
  EXPECT_EQ(router().location(), QStringLiteral("/home"));
  auto* told = SnackBar::of(app.get())->current();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->title(), PaymentCore::paymentReceived().title);
  ASSERT_TRUE(test::spinUntil([&] { return !daysShown().isEmpty(); }));
  // Only a difference from "20 Days to Go" is asked for, so the test does not depend on how many
  // days the plan adds.
  EXPECT_NE(daysShown(), QStringLiteral("20 Days to Go"));
  // Still told once the pages were made again for the new days.
  QCoreApplication::processEvents();
  // processEvents() does not by itself carry out deleteLater(), so the deferred deletes are sent
  // by hand. The old pages are then really gone, and the snack bar has to outlive them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  auto* stillTold = SnackBar::of(app.get())->current();
  ASSERT_TRUE(stillTold);
  EXPECT_TRUE(stillTold->isVisible());
  EXPECT_EQ(stillTold->title(), PaymentCore::paymentReceived().title);
  EXPECT_EQ(creates().size(), 1u);
}

// Adds nothing but a suite name of its own, by which a test filter can pick or leave out the
// screenshot run.
class SchoolSubscribeScreenshotTest : public SchoolCheckoutPanelTest {};

TEST_F(SchoolSubscribeScreenshotTest, ChooserConfirmingPushAndCardPage) {
  auto* screen = openPayment();
  ASSERT_TRUE(screen);
  // The chooser walked to Form 2's small-school monthly plan.
  QWidget* chooser = screen->face();
  // Waits until the picker is enabled and holds the item, since the lists fill from server
  // replies, then emits the signal a choice would send instead of opening the popup. A failed
  // ASSERT leaves only the lambda.
  const auto pick = [&](const char* name, const QString& item) {
    auto* picker = chooser->findChild<PickerDropdown*>(QString::fromLatin1(name));
    ASSERT_TRUE(picker);
    ASSERT_TRUE(test::spinUntil([&] { return picker->isEnabled() && picker->findText(item) >= 0; })) << name;
    Q_EMIT picker->picked(picker->findText(item));
  };
  // The order matters: each choice narrows what the next picker offers, from the track down to the
  // plan.
  pick("track-picker", QStringLiteral("8-4-4 System"));
  pick("certification-picker", QStringLiteral("KCSE Secondary"));
  pick("program-picker", QStringLiteral("Form 2"));
  pick("group-size-picker", QStringLiteral("Small members"));
  pick("plan-picker", QStringLiteral("1 month"));
  auto* next = chooser->findChild<PillButton*>(QStringLiteral("next"));
  // "Next" becomes enabled only once the choice is complete, and a click before that would do
  // nothing.
  ASSERT_TRUE(test::spinUntil([&] { return next->isEnabled(); }));
  shoot(app.get(), QStringLiteral("school-chooser"));

  QTest::mouseClick(next, Qt::LeftButton);
  ASSERT_FALSE(screen->choosing());
  pay(screen->face(), QStringLiteral("712345678"));
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->confirming(); }));
  shoot(app.get(), QStringLiteral("school-mpesa-confirming"));

  // Another plan while the push confirms: its card tab makes no second payment.
  screen->toChoosePlan();
  // Going back to the chooser does not drop the push: it stays the one live attempt, and its id is
  // kept to settle it further down.
  ASSERT_EQ(screen->flow()->liveAttempts().size(), 1);
  const std::string push = screen->flow()->liveAttempts().front().toStdString();
  screen->toPayment(formTwoSmall(), formTwoScope());
  screen->face()->findChild<CheckoutTabs*>()->setCurrentIndex(CheckoutTabs::kCard);
  // The card tab answers with an error of its own instead of a create, so the count stays at the
  // one create of the push.
  ASSERT_TRUE(test::spinUntil([&] { return screen->flow()->cardError().has_value(); }));
  EXPECT_EQ(screen->flow()->cardError()->title, PaymentCore::pushStillOpen().title);
  EXPECT_EQ(creates().size(), 1u);
  shoot(app.get(), QStringLiteral("school-card-while-push-confirms"));

  // Once the server says the push failed, Try again opens the card page.
  {
    std::lock_guard lock(server.modelMutex());
    for (auto& s : server.model().subscriptions)
      if (s.id == push) s.state = "failed";
  }
  auto* tryAgain = screen->face()->findChild<CheckoutPrimaryGreenButton*>(QStringLiteral("try-again"));
  ASSERT_TRUE(tryAgain);
  // The flow does not learn of the failure by itself here, as the clock stands still. Pressing the
  // button makes it find out, and only then does the second create go out.
  QTest::mouseClick(tryAgain, Qt::LeftButton);
  auto* card = screen->face()->findChild<CheckoutPesapalTab*>();
  ASSERT_TRUE(test::spinUntil([&] { return card->loadedUrl().has_value(); }));
  EXPECT_EQ(creates().size(), 2u);
  shoot(app.get(), QStringLiteral("school-card-checkout"));
}

}  // namespace
}  // namespace ovk::admin
