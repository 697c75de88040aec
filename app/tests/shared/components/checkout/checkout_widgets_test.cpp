/*
 * Drives the checkout widgets one by one, then the whole checkout screen, against a scripted local
 * server and a real web view. The smaller tests build a widget on the stack, set its state and
 * read back its texts, visibility or pixels, mostly from tables of cases. The card tab tests hand
 * the tab an address, wait in spinUntil for its load to end and count the requests that reached
 * the server. The last test walks one screen through refused numbers, a failed M-Pesa payment and
 * the card page, so its steps depend on the state left by the ones before.
 */
#include "ui/shared/components/checkout/checkout_widgets.h"

#include "core/errors/error_model.h"
#include "core/shared/flows/checkout_payment.h"
#include "core/shared/flows/payment_core.h"
#include "support/answers.h"
#include "support/layout_check.h"
#include "support/payment_fixture.h"
#include "support/web_test_util.h"
#include "ui/shared/components/checkout/picker_kit.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/student/screens/payment/checkout_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace ovk {
namespace {

using namespace std::chrono_literals;
using dev::RecordedRequest;
using dev::Reply;

// The hosted page is not scripted on its own: a test calls scriptHostedPage() before it gives a
// tab url("/hosted").
class CheckoutWidgetsTest : public test::PaymentTest {
 protected:
  // A page that moves on to an address nothing answers, as a hosted page
  // may after the payment.
  void scriptHostedPage() {
    // The redirect waits 100 ms so that the page's own load can end first. A view then sees two
    // loads in a known order, one that works and one that fails.
    server.script(
        "GET", "/hosted",
        Reply::text(200,
                    "<!doctype html><title>Hosted</title><p>Card form</p>"
                    "<script>setTimeout(function(){location.href='http://127.0.0.1:9/gone'},100)</script>",
                    "text/html"));
  }
  QString url(const char* path) const {
    return QString::fromStdString(server.baseUrl()) + QString::fromLatin1(path);
  }
  // Counted on the server's side, so a load the tab does not report still shows up here.
  std::size_t hostedLoads() const { return sent("GET", "/hosted").size(); }
};

TEST_F(CheckoutWidgetsTest, InstructionsShowADashWithoutAnAccountNumber) {
  CheckoutInstructions steps(QStringLiteral("174379"), QStringLiteral("KES 1400"));
  EXPECT_EQ(
      steps.lines(),
      (QStringList{QStringLiteral("1. Go to M-pesa menu."), QStringLiteral("2. Select Lipa Na M-pesa."),
                   QStringLiteral("3. Select the Paybill option."),
                   QStringLiteral("4. Enter business number 174379"),
                   QStringLiteral("5. Enter account number —"), QStringLiteral("6. Enter amount KES 1400"),
                   QStringLiteral("7. Enter your M-pesa pin.")}));
  // An empty string and no value at all must read alike. The check above covers a widget whose
  // setter was never called.
  for (const auto& account : {std::optional<QString>(QString()), std::optional<QString>()}) {
    steps.setAccountNumber(account);
    EXPECT_EQ(steps.lines()[4], QStringLiteral("5. Enter account number —"));
  }
  steps.setAccountNumber(QStringLiteral("ws_CO_1"));
  EXPECT_EQ(steps.lines()[4], QStringLiteral("5. Enter account number ws_CO_1"));
}

// The duration is read in whole days: 604800 seconds are 7 * 86400 and read "week", 1209600 are 14
// days and read "2 weeks", 2592000 read "30 days". Zero, and 90000, which is a day and an hour,
// fall back to "monthly". A type that is missing or empty reads "Individual", and "GROUP" is
// recased.
TEST_F(CheckoutWidgetsTest, ThePlanLineNamesTypeDurationAndPrice) {
  struct Case {
    qint64 seconds;
    std::optional<QString> type;
    const char* title;
  } cases[] = {
      {604800, QStringLiteral("individual"), "Individual · week [ KES 1400 ] Subscription Plan"},
      {1209600, QStringLiteral("GROUP"), "Group · 2 weeks [ KES 1400 ] Subscription Plan"},
      {86400, std::nullopt, "Individual · day [ KES 1400 ] Subscription Plan"},
      {2592000, QString(), "Individual · 30 days [ KES 1400 ] Subscription Plan"},
      {0, std::nullopt, "Individual · monthly [ KES 1400 ] Subscription Plan"},
      {90000, std::nullopt, "Individual · monthly [ KES 1400 ] Subscription Plan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // The price in the expected titles comes from this sample plan; only the duration and the type
    // change from row to row.
    SubscriptionPlanLookup plan = monthly();
    plan.durationSeconds = c.seconds;
    plan.subscriptionType = c.type;
    EXPECT_EQ(student::CheckoutScreen::planTitle(plan), QString::fromUtf8(c.title));
  }
  EXPECT_EQ(student::CheckoutScreen::amountSubtitle(monthly()), QStringLiteral("Amount KES 1400"));
}

TEST_F(CheckoutWidgetsTest, PayNowTakesPressesOnlyWhenIdle) {
  struct Case {
    const char* name;
    // Filled by position in the rows below: the first flag is busy, the second confirming, the
    // third a running Recheck. A member added before them would shift what the rows mean.
    CheckoutMpesaTab::State state;
    // Kept apart from the press count because a running Recheck blocks presses without a spinner.
    bool spinner;
    int presses;
  } cases[] = {
      {"idle", {}, false, 1},
      {"busy", {true, false, false, {}, {}}, true, 0},
      {"confirming", {false, true, false, {}, {}}, true, 0},
      {"a Recheck runs", {false, false, true, {}, {}}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckoutMpesaTab tab(QStringLiteral("174379"), QStringLiteral("KES 1400"));
    tab.resize(500, 700);
    // A child of a hidden window is never visible, so the tab has to be shown for the check of the
    // confirming row to mean anything.
    tab.show();
    QSignalSpy presses(&tab, &CheckoutMpesaTab::payNow);
    tab.setState(c.state);
    EXPECT_EQ(tab.payButton()->isBusy(), c.spinner);
    press(tab.payButton());
    EXPECT_EQ(presses.count(), c.presses);
    EXPECT_EQ(tab.confirmingRow()->isVisible(), c.state.confirming);
  }
}

TEST_F(CheckoutWidgetsTest, TheClosedPickerShowsTheChosenItemsPriceToo) {
  struct Row {
    const char* name;
    int chosen;
    bool priceShown;
  };
  const QStringList plans{QStringLiteral("1 month"), QStringLiteral("4 months")};
  const QStringList prices{QStringLiteral("KES 13,000"), QStringLiteral("KES 45,500")};
  for (const Row& row : {Row{"a plan chosen", 0, true}, Row{"none chosen: the hint", -1, false}}) {
    SCOPED_TRACE(row.name);
    PickerDropdown picker(QStringLiteral("Choose a plan"));
    picker.resize(420, PickerDropdown::kHeight);
    picker.show();
    picker.setItems(plans, row.chosen, prices);
    const QImage withPrices = picker.grab().toImage();
    // The same picker is drawn again with the same choice, so the prices are the one input that
    // differs between the two images.
    picker.setItems(plans, row.chosen);
    const QImage without = picker.grab().toImage();
    // The price stands at the right, before the arrow.
    const QRect right(picker.width() / 2, 0, picker.width() / 2 - 48, picker.height());
    // At a width of 420 the strip starts at x 210 and is 210 - 48 = 162 wide, so it ends at 371
    // and leaves out the last 48 pixels. With nothing chosen the two strips must match pixel for
    // pixel, as the hint has no price.
    EXPECT_EQ(withPrices.copy(right) != without.copy(right), row.priceShown);
  }
}

TEST_F(CheckoutWidgetsTest, AnErrorWithoutAMessageShowsOnlyItsTitle) {
  CheckoutErrorBlock block;
  // Without this the message label would count as invisible whatever the block did, and the first
  // visibility check would prove nothing.
  block.show();
  block.setError(ErrorModel::titled(QStringLiteral("Payment failed"), QString()));
  EXPECT_EQ(block.titleLabel()->text(), QStringLiteral("Payment failed"));
  EXPECT_FALSE(block.messageLabel()->isVisible());
  // The same block is used again, so a label hidden by one error has to come back for the next one
  // that has a message.
  block.setError(ErrorModel::titled(QStringLiteral("T"), QStringLiteral("M")));
  EXPECT_TRUE(block.messageLabel()->isVisible());
}

// The card tab's error face shows its title and message whole, as narrow
// as the tab gets in a 900 wide window and as wide as it gets at 1920.
TEST_F(CheckoutWidgetsTest, TheCardErrorShowsItsTextsWholeAtEveryWidth) {
  const ErrorModel errors[] = {
      ErrorMessagesEn::socketException(),
      ErrorModel::titled(QStringLiteral("No redirect URL"),
                         QStringLiteral("Backend created the subscription but didn't return "
                                        "a Pesapal hosted checkout URL. Try again or fall "
                                        "back to M-Pesa."))};
  for (const ErrorModel& error : errors) {
    // Each width gets a tab of its own, so no layout is carried over from the width before.
    for (const int width : {340, 480, 900}) {
      SCOPED_TRACE(error.message.value_or(QString()).toStdString() + " at " + std::to_string(width));
      CheckoutPesapalTab tab;
      tab.setState({false, std::nullopt, error});
      tab.resize(width, 560);
      tab.show();
      // Qt posts its layout requests, so they have to run before the heights below are read.
      test::settlePosted();
      auto* face = tab.findChild<QWidget*>(QStringLiteral("card-error"));
      ASSERT_TRUE(face && face->isVisible());
      auto* message = face->findChild<QLabel*>(QStringLiteral("error-message"));
      ASSERT_TRUE(message);
      EXPECT_EQ(message->text(), error.message.value_or(QString()));
      // heightForWidth() gives the height the wrapped text needs at the width the label really
      // got. A label lower than that would cut off its last lines.
      EXPECT_GE(message->height(), message->heightForWidth(message->width()));
      const auto problems = test::checkLayout(&tab);
      EXPECT_TRUE(problems.isEmpty()) << test::describe(problems).toStdString();
    }
  }
}

// What people type after "+254", and the number the payment sends for it.
TEST_F(CheckoutWidgetsTest, ThePhoneFieldTakesANumberAsPeopleWriteIt) {
  // Typing and sending are two steps with rules of their own. The field drops characters that
  // cannot belong to a number, so "7a1b2c" leaves "712" and "+254+712" loses its second plus, but
  // it keeps spaces, dashes and a leading 0 as typed. PaymentCore::phoneNumber() then brings the
  // text to one form, so "0712345678" becomes "+254712345678", or refuses it.
  const struct Row {
    const char* keys;
    const char* kept;
    const char* sent;  // empty: refused under the field, nothing sent
  } rows[] = {
      {"712345678", "712345678", "+254712345678"},
      {"0712345678", "0712345678", "+254712345678"},
      {"+254 712 345 678", "+254 712 345 678", "+254712345678"},
      {"254712345678", "254712345678", "+254712345678"},
      {"0712-345-678", "0712-345-678", "+254712345678"},
      {"110123456", "110123456", "+254110123456"},
      {"7a1b2c", "712", ""},
      {"071234567", "071234567", ""},
      {"07123456789", "07123456789", ""},
      {"0201234567", "0201234567", ""},
      {"+255712345678", "+255712345678", ""},
      {"+254+712", "+254712", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    CheckoutPhoneField field;
    field.show();
    // The keys go in one at a time, so a dropped letter must not stop the digits after it from
    // being kept.
    QTest::keyClicks(field.input(), QString::fromLatin1(row.keys));
    EXPECT_EQ(field.typed(), QString::fromLatin1(row.kept));
    // A refusal has no value and is compared as an empty string. Both length and first digit
    // count: "071234567" has eight digits after the 0 and "07123456789" has ten, where nine are
    // needed, while "0201234567" has nine but starts with 2, where the accepted rows start with 7
    // or 1.
    EXPECT_EQ(PaymentCore::phoneNumber(field.typed()).value_or(QString()), QString::fromLatin1(row.sent));
    EXPECT_EQ(field.input()->placeholderText(), QStringLiteral("712345678"));
  }
}

TEST_F(CheckoutWidgetsTest, OnlyWebAddressesLoadAndPlainHttpOnlyOnLoopback) {
  struct Case {
    const char* url;
    bool loads;
  } cases[] = {
      {"https://pay.example.com/checkout/1", true},
      {"http://127.0.0.1:8080/c", true},
      {"http://localhost/c", true},
      {"http://[::1]/c", true},
      {"http://pay.example.com/c", false},
      {"http://10.0.0.2/c", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CheckoutPesapalTab::isLoadableAddress(QUrl(QString::fromLatin1(c.url))), c.loads);
  }
  CheckoutPesapalTab tab;
  // A refused address is shown with the same title as a failed load. The surface stays null, so no
  // web view was made for it.
  tab.setState({false, QStringLiteral("http://pay.example.com/c"), {}});
  ASSERT_TRUE(tab.shownError());
  EXPECT_EQ(tab.shownError()->title, CheckoutPesapalTab::kViewErrorTitle);
  EXPECT_FALSE(tab.surface());
}

TEST_F(CheckoutWidgetsTest, OnlyTheFirstLoadOfAnAddressCountsAsAFailure) {
  CheckoutPesapalTab tab;
  tab.resize(560, 560);
  tab.show();
  QSignalSpy retries(&tab, &CheckoutPesapalTab::retry);

  // Nothing answers: the view's own failure, with "Try again".
  tab.setState({false, QStringLiteral("http://127.0.0.1:9/checkout"), {}});
  // The failure arrives from the web engine through the event loop, so it cannot be read straight
  // after setState().
  ASSERT_TRUE(test::spinUntil([&] { return tab.loadError().has_value(); }));
  EXPECT_EQ(tab.shownError()->title, CheckoutPesapalTab::kViewErrorTitle);
  // The press emits retry once and clears the load error at once. The next address comes from the
  // tab's owner, here the setState() further down.
  tab.findChild<BusyButton*>(QStringLiteral("try-again"))->click();
  EXPECT_EQ(retries.count(), 1);
  EXPECT_FALSE(tab.loadError());

  // The hosted page loads, then navigates somewhere that fails: not offered
  // as a reason to pay again.
  scriptHostedPage();
  // The first address has already made the surface, so it can be watched. The spy must be in place
  // before the next address is set, or it could miss the end of the page's own load.
  QSignalSpy ends(tab.surface(), &WebSurface::loadEnded);
  tab.setState({false, url("/hosted"), {}});
  ASSERT_TRUE(test::spinUntil([&] { return tab.loadedUrl().has_value(); }));
  ASSERT_TRUE(test::spinUntil([&] { return ends.count() >= 2; }));  // the page, then where it went
  // The second load really failed, so the missing error below is the tab's decision and not a
  // redirect that happened to work.
  EXPECT_FALSE(ends.last().at(0).toBool());
  test::settlePosted();
  EXPECT_FALSE(tab.shownError());
  EXPECT_EQ(hostedLoads(), 1u);
  // The same address again loads nothing (a load starts as it is asked for).
  auto* web = dynamic_cast<WebView*>(tab.surface());
  ASSERT_TRUE(web);
  // The request count alone would miss a load answered without reaching the server, so the page's
  // own start signal is watched too.
  QSignalSpy starts(web->page(), &QWebEnginePage::loadStarted);
  tab.setState({false, url("/hosted"), {}});
  test::settlePosted();
  EXPECT_EQ(starts.count(), 0);
  EXPECT_EQ(hostedLoads(), 1u);

  // A tab made anew while the address is known loads it at once.
  CheckoutPesapalTab again;
  again.setState({false, url("/hosted"), {}});
  ASSERT_TRUE(test::spinUntil([&] { return again.loadedUrl().has_value(); }));
  // The count runs over the whole test: one request from the first tab and one from this tab.
  EXPECT_EQ(hostedLoads(), 2u);
}

TEST_F(CheckoutWidgetsTest, CheckoutScreenshotsConfirmingFailedAndTheCardPage) {
  student::StudentContext context{auth, nullptr};
  student::CheckoutScreen screen(context, args());
  screen.resize(1280, 800);
  screen.show();
  EXPECT_EQ(student::CheckoutScreen::durationLabelFor(monthly()), QStringLiteral("30 days"));

  // Nothing typed: the plain snack bar, nothing sent.
  press(screen.mpesaTab()->payButton());
  ASSERT_TRUE(SnackBar::of(&screen)->currentPlain());
  EXPECT_EQ(SnackBar::of(&screen)->currentPlain()->message(), CheckoutPayment::kEmptyPhone);
  shoot(&screen, QStringLiteral("checkout_plain_snack"));
  EXPECT_TRUE(creates().empty());

  // A number that is no Kenyan mobile one: said under the field, nothing sent.
  SnackBar::hideCurrent(&screen);
  QTest::keyClicks(screen.mpesaTab()->phoneField()->input(), QStringLiteral("071234567"));
  press(screen.mpesaTab()->payButton());
  test::settlePosted();
  EXPECT_TRUE(screen.mpesaTab()->phoneErrorLabel()->isVisible());
  EXPECT_EQ(screen.mpesaTab()->phoneErrorLabel()->text(), PaymentCore::kInvalidPhone);
  EXPECT_TRUE(creates().empty());
  shoot(&screen, QStringLiteral("checkout_invalid_phone"));
  // keyClicks() adds to the text already there, so the refused number has to go before the next
  // one is typed.
  screen.mpesaTab()->phoneField()->input()->clear();

  // A later script wins while it lasts: two pending answers, then failed.
  server.script("GET", "/api/subscriptions/:id/status",
                status(R"({"state":"failed","transaction":{"status":"declined"}})"));
  server.script("GET", "/api/subscriptions/:id/status",
                status(R"({"state":"pending","polling_should_continue":true})"), 2);
  QTest::keyClicks(screen.mpesaTab()->phoneField()->input(), QStringLiteral("711110000"));
  press(screen.mpesaTab()->payButton());
  // The two pending answers keep the payment in this state long enough for the row to be checked
  // and drawn before the failed answer ends it.
  ASSERT_TRUE(test::spinUntil([&] { return screen.payment()->confirming(); }));
  test::settlePosted();
  EXPECT_TRUE(screen.mpesaTab()->confirmingRow()->isVisible());
  // A snack bar still on show would end up in the picture.
  SnackBar::hideCurrent(&screen);
  shoot(&screen, QStringLiteral("checkout_mpesa"));

  ASSERT_TRUE(test::spinUntil([&] { return screen.payment()->mpesaError().has_value(); }));
  test::settlePosted();
  EXPECT_EQ(screen.mpesaTab()->errorBlock()->titleLabel()->text(), QStringLiteral("Payment failed"));
  auto* recheck = screen.findChild<QPushButton*>(QStringLiteral("recheck"));
  ASSERT_TRUE(recheck);
  EXPECT_TRUE(recheck->isVisible());
  EXPECT_EQ(recheck->text(), QStringLiteral("Recheck payment"));
  shoot(&screen, QStringLiteral("checkout_error"));
  screen.resize(900, 700);
  shoot(&screen, QStringLiteral("checkout_error_900"));
  screen.resize(1280, 800);

  // Opening the card tab is enough to start a card checkout; no button is pressed. It takes the
  // number typed in the M-Pesa tab, as the phone number checked at the end shows.
  screen.tabs()->bar()->setCurrentIndex(1);
  ASSERT_TRUE(test::spinUntil([&] { return screen.cardTab()->loadedUrl().has_value(); }));
  // A loaded address does not mean a painted page, and the picture needs frames that have been
  // drawn.
  ASSERT_TRUE(test::waitForFrames(*dynamic_cast<WebView*>(screen.cardTab()->surface())));
  shoot(&screen, QStringLiteral("checkout_card"));
  // Back and forth: still one card checkout.
  screen.tabs()->bar()->setCurrentIndex(0);
  screen.tabs()->bar()->setCurrentIndex(1);
  // A second checkout sent by mistake needs time to reach the server, or the count below would
  // pass too early.
  ASSERT_TRUE(test::waitUntilQuiet());
  std::size_t cards = 0;
  // The comparison adds 1 for a card checkout and 0 for the earlier M-Pesa one, which is in the
  // same list.
  for (const auto& r : creates()) cards += bodyOf(r)["payment_method"] == "pesapal";
  EXPECT_EQ(cards, 1u);
  EXPECT_EQ(bodyOf(creates().back())["phone_number"], "+254711110000");
}

}  // namespace
}  // namespace ovk
