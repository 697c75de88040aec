/*
 * Tests the student account page and the flow behind its subscription panel: the days header, the
 * choice of subscription, the receipt download, and the profile and password forms. Most tests
 * sign in, script the server's answers, build the page and then read its widgets by object name.
 * Building the page with a profile card already starts the panel's load, so scripts meant for that
 * load have to be in place before. Answers arrive through the event loop, which is why the tests
 * spin until the panel, a button or the snack bar shows that one was handled.
 */
#include "core/services/token_service.h"
#include "core/student/flows/subscription_panel_flow.h"
#include "support/account_fixture.h"
#include "support/answers.h"
#include "ui/shared/components/buttons/busy_button.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/page_parts.h"
#include "ui/shared/components/style/theme.h"
#include "ui/student/screens/account/account_details.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

using dev::RecordedRequest;
using dev::Reply;

// Sets only the id and the status, the two values the choice of an entry is tested on; the other
// fields keep their defaults.
SubscriptionListEntry subscriptionEntry(const char* id, const char* status) {
  SubscriptionListEntry e;
  e.id = QString::fromLatin1(id);
  e.status = QString::fromLatin1(status);
  return e;
}

class StudentAccountTest : public test::AccountTest {
 protected:
  // Waits until the panel has an answer for its profile.
  static void settle(SubscriptionPanelFlow* flow) {
    // The condition also holds before a load has begun, so call this only after one was started.
    // The outcome of the wait is dropped; callers check what the panel shows instead.
    test::spinUntil([&] { return !flow->loading() && !flow->downloading(); });
  }
  // Looks for the "value" label inside the named cell, since other cells have a label of the same
  // name. A cell that was not built gives "(none)", which fails the comparison with a readable
  // text instead of following a null pointer.
  static QString cellValue(QWidget* page, const QString& cell) {
    auto* box = page->findChild<QWidget*>(cell);
    if (!box) return QStringLiteral("(none)");
    return box->findChild<QLabel*>(QStringLiteral("value"))->text();
  }
  // The demo family's account as the server knows it.
  static User demoUser() {
    User user;
    user.id = 1;
    user.firstName = QStringLiteral("Wanjiku");
    user.lastName = QStringLiteral("Otieno");
    user.email = QStringLiteral("student@ovk.test");
    user.phoneNo = QStringLiteral("+254700000001");
    return user;
  }
  // Asks a TokenService of its own, so the result does not rest on what the auth object holds in
  // memory. value_or() turns a failed read into an empty optional, so false means either that
  // there is no token or that it could not be read.
  static bool storedToken() {
    TokenService tokens;
    return test::await(tokens.token()).value_or(std::nullopt).has_value();
  }
  template <typename T>
  static T* field(QWidget* page, const QString& name) {
    return page->findChild<T*>(name);
  }
};

// The first two cases sit on either side of the colour limit: 7 days is red, 8 is white. A card
// without a subscription counts as 0 days and can be renewed, while 30 days paid by the school
// come without a renew button.
TEST_F(StudentAccountTest, HeaderDaysAndRenewal) {
  signIn();
  struct Case {
    const char* name;
    std::optional<qint64> days;  // nothing: the card has no subscription
    std::optional<QString> source;
    const char* text;
    QRgb color;
    bool renew;
  } cases[] = {
      {"7 days is few", 7, std::nullopt, "7 Days to go", theme::kRed, true},
      {"8 days is not", 8, std::nullopt, "8 Days to go", theme::kWhite, true},
      {"no subscription", std::nullopt, std::nullopt, "0 Days to go", theme::kRed, true},
      {"the school pays", 30, QStringLiteral("school"), "30 Days to go", theme::kWhite, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProfileCard shown = card(QStringLiteral("p-1"), c.days, c.source);
    StudentAccountDetails page(StudentContext{auth, nullptr}, shown);
    auto* days = page.findChild<QLabel*>(QStringLiteral("days-to-go"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(days->styleSheet(), theme::textSheet(c.color));
    // The button is left out altogether when renewal is not offered, not just hidden or disabled,
    // so its presence is the whole check.
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("renew")) != nullptr, c.renew);
  }
  StudentAccountDetails noCard(StudentContext{auth, nullptr}, std::nullopt);
  EXPECT_EQ(noCard.findChild<QLabel*>(QStringLiteral("days-to-go")), nullptr);
  EXPECT_EQ(noCard.findChild<QWidget*>(QStringLiteral("renew")), nullptr);
  EXPECT_EQ(noCard.findChild<ProfilePinCard*>(), nullptr);
}

// A payment made since the card was read: the header follows the server's list.
TEST_F(StudentAccountTest, HeaderDaysFollowTheActiveSubscriptionTheServerLists) {
  signIn();
  // The extra hour absorbs the time the test itself takes: with exactly 30 days, a count of whole
  // days could already have dropped to 29 when the header is worked out.
  const QString end = QDateTime::currentDateTimeUtc().addDays(30).addSecs(3600).toString(Qt::ISODate);
  server.script("GET", "/api/subscriptions",
                Reply::json(200, R"({"subscriptions":[{"id":"s-new","status":"active","plan":"monthly",)"
                                 R"("end_date":")" +
                                     end.toStdString() + R"("}]})"));
  // The card carries no subscription, so the 30 days seen further down can only come from the
  // server's list.
  StudentAccountDetails page(StudentContext{auth, nullptr}, card(QStringLiteral("p-2"), std::nullopt));
  auto* days = page.findChild<QLabel*>(QStringLiteral("days-to-go"));
  ASSERT_NE(days, nullptr);
  // Read before the event loop has run, so this is still the header as the card alone gives it.
  EXPECT_EQ(days->text(), QStringLiteral("0 Days to go"));
  settle(page.panel());
  ASSERT_TRUE(page.panel()->shown());
  // The label found before the load is read again: the page has to update it in place, not put a
  // new one there.
  EXPECT_EQ(days->text(), QStringLiteral("30 Days to go"));
  EXPECT_EQ(days->styleSheet(), theme::textSheet(theme::kWhite));
}

// The choice is a static function over a plain list, so no sign-in or page is needed. With a
// expired, b active and c active it gives b, the first active entry in list order.
TEST_F(StudentAccountTest, PanelChoosesTheActiveEntryElseTheFirst) {
  struct Case {
    const char* name;
    std::vector<SubscriptionListEntry> entries;
    const char* shown;
  } cases[] = {
      {"the active one after others",
       {subscriptionEntry("a", "expired"), subscriptionEntry("b", "active"),
        subscriptionEntry("c", "active")},
       "b"},
      {"none active: the first", {subscriptionEntry("a", "pending"), subscriptionEntry("b", "expired")}, "a"},
      {"an empty list: nothing", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chosen = SubscriptionPanelFlow::choose(c.entries);
    // A missing choice is compared as an empty id, so an optional without a value is never
    // dereferenced.
    EXPECT_EQ(chosen ? chosen->id : QString(), QString::fromLatin1(c.shown));
  }
}

TEST_F(StudentAccountTest, PanelShowsTheProfilesSubscriptionAndKeepsItOnAFailedReload) {
  signIn();
  StudentAccountDetails page(StudentContext{auth, nullptr}, card(QStringLiteral("p-1")));
  page.resize(1280, 800);
  settle(page.panel());
  ASSERT_TRUE(page.panel()->shown());
  EXPECT_EQ(cellValue(&page, QStringLiteral("plan")), QStringLiteral("Monthly Subscription"));
  EXPECT_EQ(cellValue(&page, QStringLiteral("status")), QStringLiteral("Active"));
  EXPECT_EQ(cellValue(&page, QStringLiteral("payment")), QStringLiteral("Paid"));
  // The expected date comes from the entry the panel holds, so this checks the cell and its
  // format, not which date the server sent.
  EXPECT_EQ(cellValue(&page, QStringLiteral("expiry")), format::shortDate(page.panel()->shown()->endDate));

  // Scripted only now, so the first load gets the demo's own answer and just the reload fails.
  server.script("GET", "/api/subscriptions", Reply::json(500, R"({"message":"down"})"));
  page.panel()->setProfile(QStringLiteral("p-4"));
  settle(page.panel());
  // The panel has been moved to p-4 but still shows the entry loaded for p-1, and the failure
  // raises no snack bar.
  EXPECT_EQ(page.panel()->shown()->id, QStringLiteral("sub-1"));
  EXPECT_EQ(snack(&page), QString());
}

TEST_F(StudentAccountTest, NarrowBodiesStackTheCardsAndTheCells) {
  signIn();
  StudentAccountDetails page(StudentContext{auth, nullptr}, card(QStringLiteral("p-1")));
  page.show();
  settle(page.panel());
  // The two limits are crossed one at a time: the cards stack somewhere between 1280 and 800, the
  // cells only between 800 and 700.
  struct Case {
    int width;
    bool cardsSideBySide;
    bool cellsInARow;
  } cases[] = {{1280, true, true}, {800, false, true}, {700, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    page.resize(c.width, 800);
    // A shown window may take its new size late, and the page lays itself out again after that, so
    // both have to pass before positions are measured.
    EXPECT_TRUE(test::spinUntil([&] { return page.width() == c.width; }));
    test::settlePosted();
    // Positions are mapped to the page because y() counts from each widget's own parent. Equal
    // tops mean side by side, different tops mean stacked.
    const auto top = [&](const char* name) {
      auto* w = page.findChild<QWidget*>(QString::fromLatin1(name));
      return w->mapTo(&page, QPoint(0, 0)).y();
    };
    EXPECT_EQ(top("update-profile") == top("password-reset"), c.cardsSideBySide);
    EXPECT_EQ(top("plan") == top("expiry"), c.cellsInARow);
  }
}

TEST_F(StudentAccountTest, ALateAnswerForAnEarlierCardIsDropped) {
  signIn();
  // The answer depends on the profile_id in the request and not on the order of arrival, so p-1 is
  // the one held back even if p-4's request is handled first.
  server.script("GET", "/api/subscriptions", [](const RecordedRequest& r) {
    const bool slow = r.queryParam("profile_id") == "p-1";
    Reply reply = Reply::json(200, std::string(R"({"subscriptions":[{"id":")") + (slow ? "slow" : "fast") +
                                       R"(","status":"active"}]})");
    if (slow) reply.fault = Reply::Fault::StallBody;  // held until the test releases it
    return reply;
  });
  const test::AnswersTakenIn answers(server);
  SubscriptionPanelFlow flow;
  flow.setProfile(QStringLiteral("p-1"));
  // Called while the answer for p-1 is still open, which makes that first request the outdated
  // one.
  flow.setProfile(QStringLiteral("p-4"));
  test::spinUntil([&] { return flow.shown().has_value(); });
  ASSERT_TRUE(flow.shown());
  EXPECT_EQ(flow.shown()->id, QStringLiteral("fast"));
  server.releaseStalls();  // the earlier card's answer comes last
  // Without this wait the last check could pass merely because the late answer had not come in
  // yet.
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(flow.shown()->id, QStringLiteral("fast"));
}

TEST_F(StudentAccountTest, ReceiptOutcomes) {
  signIn();
  const QString saved = folder.filePath(QStringLiteral("receipt.pdf"));
  // The body is 5009 bytes long, 9 for the first line and 5000 of filler, so a stall after 100
  // leaves the receipt far from complete.
  Reply stalled = Reply::text(200, "%PDF-1.4\n" + std::string(5000, 'x'), "application/pdf");
  stalled.fault = Reply::Fault::StallBody;
  stalled.faultAfter = 100;
  // The timeout is static and so shared by all downloads in the process. It is cut to one second
  // to keep the stalled case short, and put back at the end.
  const auto idle = SubscriptionApi::receiptIdleTimeout;
  SubscriptionApi::receiptIdleTimeout = std::chrono::seconds(1);
  struct Case {
    const char* name;
    std::optional<QString> answer;
    std::optional<Reply> reply;  // nothing: the demo's receipt
    bool opened;
    const char* message;
  } cases[] = {
      {"saved and opened", saved, std::nullopt, true, ""},
      {"cancelled", std::nullopt, std::nullopt, false, "Download cancelled."},
      {"no receipt", saved, Reply::json(404, R"({"message":"x"})"), false,
       "Receipt download failed (HTTP 404)."},
      // The button is busy only until the silence times out.
      {"stalled answer", saved, stalled, false, "Download failed: the server stopped answering."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(saved);
    // What the page gets when it asks where to save: a path, or no value when the user cancels.
    files->answer = c.answer;
    files->opened.clear();
    server.clearScripts();
    if (c.reply) server.script("GET", "/api/subscriptions/sub-1/receipt", *c.reply);
    StudentAccountDetails page(StudentContext{auth, nullptr}, card(QStringLiteral("p-1")));
    settle(page.panel());
    auto* button = page.findChild<BusyButton*>(QStringLiteral("download-receipt"));
    ASSERT_NE(button, nullptr);
    // Listens before the click, so the signal is caught even if the download ends at once, as a
    // cancelled one may.
    QSignalSpy done(page.panel(), &SubscriptionPanelFlow::receiptDone);
    button->click();
    button->click();  // ignored: the first download is running
    // Only the stalled reply is certain to be still running here, so the busy state is checked for
    // that case alone.
    if (c.reply && c.reply->fault != Reply::Fault::None) {
      EXPECT_TRUE(page.panel()->downloading());
    }
    ASSERT_TRUE(test::spinUntil([&] { return !done.isEmpty(); }));
    EXPECT_FALSE(page.panel()->downloading());
    server.releaseStalls();
    // Cancelling leaves zero requests, so the place to save is asked for before anything is
    // fetched. In the other cases the count of one also shows that the second click sent nothing.
    EXPECT_EQ(requestsTo("/receipt"), c.answer ? std::size_t{1} : std::size_t{0});
    EXPECT_EQ(done.first().at(0).toBool(), c.opened);
    EXPECT_EQ(files->opened, c.opened ? QStringList{saved} : QStringList{});
    // Receipt messages come in the plain one-line snack bar.
    const auto* plain = SnackBar::of(&page)->currentPlain();
    // After a success no plain snack bar is up and the pointer is null, which is compared as an
    // empty message.
    EXPECT_EQ(plain ? plain->message() : QString(), c.opened ? QString() : QString::fromLatin1(c.message));
    EXPECT_EQ(snack(&page), QString());
    // The count above is per case, so the log starts empty for the next one.
    server.clearRequests();
  }
  SubscriptionApi::receiptIdleTimeout = idle;
}

TEST_F(StudentAccountTest, OnlyAnExistingAbsoluteFileIsTakenAsTheSavedReceipt) {
  const QString file = folder.filePath(QStringLiteral("r.pdf"));
  QFile f(file);
  // Opened and closed without writing: an empty file is enough to count as saved.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The folder exists and is still refused, so existence is not enough; the missing file has the
  // right form of path and is refused as well.
  struct Case {
    const char* name;
    QString answer;
    bool saved;
  } cases[] = {
      {"the saved file", file, true},
      {"a message", QStringLiteral("Download cancelled."), false},
      {"a folder", folder.path(), false},
      {"a missing file", folder.filePath(QStringLiteral("gone.pdf")), false},
      {"empty", QString(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SubscriptionPanelFlow::isSavedFile(c.answer), c.saved);
  }
}

TEST_F(StudentAccountTest, ProfileFormShowsTheServersFieldMessage) {
  signIn();
  const User user = demoUser();
  // The form takes its first values from the signed-in user, so the user has to be set before the
  // page is built.
  auth->setUser(user);
  StudentAccountDetails page(StudentContext{auth, nullptr}, std::nullopt);
  auto* email = field<FormInput>(&page, QStringLiteral("email"));
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(email->text(), QStringLiteral("student@ovk.test"));
  email->setText(QStringLiteral("admin@ovk.test"));
  auto* submit = field<BusyButton>(&page, QStringLiteral("update-profile-submit"));
  submit->click();
  // The second click meets a busy button; the single request counted below shows that it had no
  // effect.
  submit->click();
  ASSERT_TRUE(test::spinUntil([&] { return !submit->isLoading() && !snack(&page).isEmpty(); }));
  EXPECT_EQ(requestsTo("/api/auth/me"), std::size_t{1});
  EXPECT_EQ(email->errorText(), std::optional<QString>(QStringLiteral("The email has already been taken.")));
  EXPECT_TRUE(snack(&page).contains(u'|'));
  // A refused update must leave the signed-in user untouched, although the field still holds the
  // new address.
  EXPECT_EQ(auth->user()->email, user.email);
}

TEST_F(StudentAccountTest, ProfileUpdatedEvenWhenTheRefreshFails) {
  signIn();
  const User user = demoUser();
  auth->setUser(user);
  // Only reading the user back fails here; the update itself goes through, so the page still
  // reports success.
  server.script("GET", "/api/auth/me-full", Reply::json(500, R"({"message":"down"})"));
  StudentAccountDetails page(StudentContext{auth, nullptr}, std::nullopt);
  field<FormInput>(&page, QStringLiteral("first-name"))->setText(QStringLiteral("Wanjira"));
  field<BusyButton>(&page, QStringLiteral("update-profile-submit"))->click();
  ASSERT_TRUE(test::spinUntil([&] { return !snack(&page).isEmpty(); }));
  EXPECT_EQ(snack(&page), QStringLiteral("Success|Profile updated."));
  // The user is taken from what is read back and not from the form, so the name stays Wanjiku
  // although the server accepted Wanjira.
  EXPECT_EQ(auth->user()->firstName, user.firstName);
}

TEST_F(StudentAccountTest, AnUpdatedProfileSetsTheUserAndItsToastOutlivesThePage) {
  signIn();
  auth->setUser(demoUser());
  // The snack bar is looked up on this window and not on the page, which is what lets the message
  // survive when the page is deleted.
  QWidget window;
  window.resize(1280, 800);
  auto* page = new StudentAccountDetails(StudentContext{auth, nullptr}, std::nullopt, &window);
  window.show();
  field<FormInput>(page, QStringLiteral("first-name"))->setText(QStringLiteral("Wanjira"));
  field<BusyButton>(page, QStringLiteral("update-profile-submit"))->click();
  ASSERT_TRUE(test::spinUntil([&] { return !snack(&window).isEmpty(); }));
  EXPECT_EQ(auth->user()->firstName, std::optional<QString>(QStringLiteral("Wanjira")));
  // The student router replaces its pages when the user changes.
  delete page;
  EXPECT_EQ(snack(&window), QStringLiteral("Success|Profile updated."));
}

TEST_F(StudentAccountTest, PasswordFormToastsTheFirstServerMessageThenSignsOutOnSuccess) {
  signIn();
  StudentAccountDetails page(StudentContext{auth, nullptr}, std::nullopt);
  auto* current = field<FormInput>(&page, QStringLiteral("current-password"));
  auto* next = field<FormInput>(&page, QStringLiteral("new-password"));
  auto* confirm = field<FormInput>(&page, QStringLiteral("confirm-password"));
  auto* submit = field<BusyButton>(&page, QStringLiteral("change-password-submit"));
  current->setText(QStringLiteral("wrong-password"));
  next->setText(QStringLiteral("student456"));
  confirm->setText(QStringLiteral("student456"));
  submit->click();
  ASSERT_TRUE(test::spinUntil([&] { return !submit->isLoading() && !snack(&page).isEmpty(); }));
  // Only the part after the bar is checked, which is the server's own message; the title may be
  // anything.
  EXPECT_TRUE(snack(&page).endsWith(QStringLiteral("|The current password is incorrect.")));
  // Unlike the profile form, this one does not mark the field: the message appears in the snack
  // bar alone.
  EXPECT_EQ(current->errorText(), std::nullopt);
  EXPECT_TRUE(storedToken());

  // The next wait ends on any snack bar, so the old one has to go first. The new password is still
  // in its two fields and only the current one is corrected.
  SnackBar::hideCurrent(&page);
  current->setText(QStringLiteral("student123"));
  submit->click();
  ASSERT_TRUE(test::spinUntil([&] { return !snack(&page).isEmpty(); }));
  EXPECT_EQ(snack(&page), QStringLiteral("Success|Password changed! Sign back in to keep going."));
  // Signed out: the stored session is gone.
  EXPECT_FALSE(storedToken());
}

// The span of `button`'s pixels in its content colour, inside its border.
QRect inkOf(BusyButton* button) {
  const QImage picture = button->grab().toImage();
  const QColor ink = button->look().content;
  QRect box;
  // Leaves out four pixels along each edge, so a border in the same colour can't widen the result.
  for (int y = 4; y < picture.height() - 4; ++y)
    for (int x = 4; x < picture.width() - 4; ++x) {
      const QColor c = picture.pixelColor(x, y);
      // Adds up the differences of the three channels, so the softened edges of a shape still
      // count. Against white content, (240, 240, 240) is off by 45 and counts, while (230, 230,
      // 230) is off by 75 and does not.
      const int off =
          std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue());
      // Uniting with a null rectangle gives the other one, so the span starts at the first match
      // and stays empty if there is none.
      if (off < 60) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// While busy, the page's buttons show their ring alone, centred where the
// label was: the receipt's while it downloads, and those of the forms and
// the PIN card.
TEST_F(StudentAccountTest, ABusyButtonShowsItsRingInPlaceOfItsLabel) {
  signIn();
  Reply stalled = Reply::text(200, "%PDF-1.4\n" + std::string(5000, 'x'), "application/pdf");
  stalled.fault = Reply::Fault::StallBody;
  stalled.faultAfter = 100;
  server.script("GET", "/api/subscriptions/sub-1/receipt", stalled);
  files->answer = folder.filePath(QStringLiteral("receipt.pdf"));
  StudentAccountDetails page(StudentContext{auth, nullptr}, card(QStringLiteral("p-1")));
  page.resize(1280, 800);
  page.show();
  settle(page.panel());
  QSignalSpy done(page.panel(), &SubscriptionPanelFlow::receiptDone);
  page.findChild<BusyButton*>(QStringLiteral("download-receipt"))->click();
  ASSERT_TRUE(test::spinUntil([&] { return page.panel()->downloading(); }));
  // Released only once the server holds it: a release before the request
  // arrives would leave the reply stalled until the client gives up.
  ASSERT_TRUE(test::spinUntil([&] { return server.heldReplies() > 0; }));
  struct Case {
    const char* button;
    int ring;
  } cases[] = {{"download-receipt", 18},
               {"update-profile-submit", 16},
               {"change-password-submit", 16},
               {"change-pin", 16},
               {"remove-pin", 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The panel is rebuilt as the download starts: find its button again.
    auto* button = page.findChild<BusyButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    // Only the receipt button is busy from real work. The others are switched by hand, since it is
    // their look that is tested and not their requests.
    if (!button->isLoading()) button->setLoading(true);
    const QRect ink = inkOf(button);
    // Two pixels are allowed for soft edges, so the receipt's ring may measure up to 20 and the
    // others up to 18. A label still painted would make the span wider than that.
    EXPECT_LE(ink.width(), c.ring + 2);
    EXPECT_LE(ink.height(), c.ring + 2);
    // center() names the middle pixel by its left edge: a span over pixels 40 to 56 gives 48,
    // while its true middle is 48.5. The half pixel makes up for this.
    EXPECT_NEAR(ink.center().x() + 0.5, button->width() / 2.0, 2);
  }
  server.releaseStalls();
  ASSERT_TRUE(test::spinUntil([&] { return !done.isEmpty(); }));
}

// The account page's fields keep their labels above them, also while empty.
TEST_F(StudentAccountTest, EmptyFieldsKeepTheirLabelsAboveThem) {
  signIn();
  StudentAccountDetails page(StudentContext{auth, nullptr}, std::nullopt);  // no user: every field empty
  for (const char* name : {"first-name", "last-name", "email", "phone", "current-password", "new-password",
                           "confirm-password"}) {
    SCOPED_TRACE(name);
    auto* input = field<FormInput>(&page, QString::fromLatin1(name));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_TRUE(input->labelIsUp());
    EXPECT_EQ(input->lineEdit()->placeholderText(), QString());
  }
}

TEST_F(StudentAccountTest, FormatsInEnglishWhateverTheSystemLocale) {
  // A QLocale made without arguments copies the current default, which is put back at the end so
  // that later tests are not affected.
  const QLocale before;
  // German would write "Januar" and a decimal comma, so a formatter that followed the default
  // locale would fail here.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Built in local time, and 13:07 is expected back as 1:07 PM local time, so the result does not
  // depend on the zone of the machine.
  const auto date = json::fromQDateTime(QDateTime(QDate(2025, 1, 5), QTime(13, 7, 0)));
  EXPECT_EQ(format::shortDate(date), QStringLiteral("Jan 5, 2025"));
  EXPECT_EQ(format::longDateTime(date), QStringLiteral("January 5, 2025 at 1:07:00 PM"));
  EXPECT_EQ(format::amount(QStringLiteral("KES"), 1500), QStringLiteral("KES 1500.00"));
  EXPECT_EQ(format::shortDate(std::nullopt), QStringLiteral("—"));
  QLocale::setDefault(before);
}

TEST_F(StudentAccountTest, Screenshot) {
  signIn();
  const User user = demoUser();
  auth->setUser(user);
  StudentAccountDetails page(StudentContext{auth, nullptr}, card(QStringLiteral("p-1")));
  page.resize(1280, 800);
  page.show();
  // The picture is taken after the panel has its answer, so it shows the subscription and not the
  // loading state.
  settle(page.panel());
  shoot(&page, QStringLiteral("account_details"));
}

}  // namespace
}  // namespace ovk::student
