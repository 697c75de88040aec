/*
 * Drives the profile landing screen against a scripted HTTP server and checks what the page shows,
 * which requests leave and which route the app ends on. Opening the screen starts its load, so
 * sign-in, stored cards, connection state and replies are set up beforehand. Stored cards come up
 * first and the server's answer replaces them; held answers let a test look at the page between
 * the two. The screen, the router and the stand-alone helpers share the fixture's `auth`, server
 * and card store. Widgets are found by object name and by the `profileId` property, so renaming
 * either in the screen breaks these tests.
 */
#include "demo_model.h"
#include "support/answers.h"
#include "support/frame_check.h"
#include "support/student_fixture.h"
#include "ui/platform/router/router.h"
#include "ui/shared/components/inputs/form_input.h"
#include "ui/shared/components/snackbar/custom_snack_bar.h"
#include "ui/student/routes/student_router.h"
#include "ui/student/screens/landing/components/pin_dialogs.h"
#include "ui/student/screens/landing/profile_landing_screen.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace ovk::student {
namespace {

// Builds the smallest card worth storing: programme, subscription and progress keep their
// defaults.
ProfileCard card(const char* id, const char* name, bool hasPin = false) {
  ProfileCard c;
  c.profile.id = QString::fromUtf8(id);
  c.profile.name = QString::fromUtf8(name);
  c.profile.hasPin = hasPin;
  return c;
}

class ProfileChooser : public test::StudentTest {
 protected:
  // The base set-up runs first because the router and its pages are built from the `auth` member
  // that the base fixture provides.
  void SetUp() override {
    StudentTest::SetUp();
    app = std::make_unique<StudentRouter>(auth, defaultStudentPages(auth));
  }
  // Takes things down in the reverse order of their use: the screen holds a pointer to the router,
  // and both were given `auth`, so the base fixture goes last.
  void TearDown() override {
    screen.reset();
    app.reset();
    StudentTest::TearDown();
  }
  // Shows a new screen and gives up the one before. The new screen is built before the old one is
  // destroyed, so a test that must not have two at once resets `screen` itself first.
  ProfileLandingScreen& open() {
    screen = std::make_unique<ProfileLandingScreen>(StudentContext{auth, &app->router()});
    screen->resize(1280, 800);
    screen->show();
    return *screen;
  }
  // Waits for the write to finish, so a screen opened next finds these cards. An empty vector
  // empties the store. A failure here ends only this helper; the calling test runs on.
  void storeCards(std::vector<ProfileCard> cards) {
    ASSERT_TRUE(test::await(OfflineAuthCache::instance()->storeCards(
        std::make_shared<const std::vector<ProfileCard>>(std::move(cards)))));
  }
  // The profile ids of the tiles shown, or what the body is.
  QString shown() const {
    QWidget* body = screen->body();
    if (!body) return QStringLiteral("<none>");
    // Any body but the card list answers with its object name, so tests can wait for "error-body"
    // just as they wait for ids.
    if (body->objectName() != QLatin1String("cards-body")) return body->objectName();
    QStringList ids;
    // Counts tiles that exist as widgets. A long list makes them only near the view, so the result
    // is the whole list only when the list is short.
    for (QWidget* tile : body->findChildren<QWidget*>(QStringLiteral("profile-card-tile")))
      ids << tile->property("profileId").toString();
    // The note of an empty list is joined in like an id, so a page showing both tiles and the note
    // matches neither expectation.
    if (auto* empty = body->findChild<QLabel*>(QStringLiteral("no-profiles"))) ids << empty->text();
    return ids.join(u',');
  }
  // Polls until the whole string matches. On a time-out it reports what was really shown, then
  // returns false so that the ASSERT_TRUE around it can stop the test.
  bool waitShown(const char* expected) {
    const bool ok = test::spinUntil([&] { return shown() == QString::fromUtf8(expected); });
    if (!ok) ADD_FAILURE() << "shown: " << shown().toStdString() << " expected: " << expected;
    return ok;
  }
  // Lets every held answer go, a refresh that comes meanwhile too, until
  // the page shows `expected`.
  bool releaseAllUntilShown(const char* expected) {
    const bool ok = test::spinUntil([&] {
      server.releaseStalls();
      return shown() == QString::fromUtf8(expected);
    });
    if (!ok) ADD_FAILURE() << "shown: " << shown().toStdString() << " expected: " << expected;
    return ok;
  }
  // Gathers the non-empty labels at any depth below the body; the screen must have a body when
  // this is called.
  QStringList texts() const {
    QStringList out;
    for (QLabel* l : screen->body()->findChildren<QLabel*>())
      if (!l->text().isEmpty()) out << l->text();
    return out;
  }
  // Gives nullptr when no tile has been made for the id. The long-list test polls on that; the
  // others wait for the cards first.
  QWidget* tile(const char* profileId) const {
    for (QWidget* t : screen->body()->findChildren<QWidget*>(QStringLiteral("profile-card-tile")))
      if (t->property("profileId").toString() == QLatin1String(profileId)) return t;
    return nullptr;
  }
  template <typename Dialog>
  Dialog* dialog() const {
    Dialog* d = nullptr;
    // The dialog may appear some turns after the press, so this polls until one is found and
    // visible. Asking for QDialog also matches any class derived from it. When the wait runs out,
    // the result is whatever the last lookup found, nullptr if nothing, which is why callers check
    // it.
    test::spinUntil([&] { return (d = screen->findChild<Dialog*>()) && d->isVisible(); });
    return d;
  }
  // Types one key into each of the four boxes, so `pin` needs at least four characters. Callers
  // press no button afterwards: a complete entry is enough to set the check going.
  static void enterDigits(PinBoxes* row, const char* pin) {
    for (int i = 0; i < 4; ++i) QTest::keyClick(row->box(i), pin[i]);
  }
  CustomSnackBarContent* snack() const { return SnackBar::of(screen.get())->current(); }

  // Declared before `screen`, so that even plain member destruction, which runs in reverse order,
  // ends the screen before the router it points to.
  std::unique_ptr<StudentRouter> app;
  std::unique_ptr<ProfileLandingScreen> screen;
};

TEST_F(ProfileChooser, StoredCardsFirstThenTheServersStoredBack) {
  signIn();
  storeCards({card("p-9", "Old")});
  // Held back so that the stored "p-9" can be seen by itself; an immediate answer might replace it
  // before the first check.
  server.script("GET", "/api/profiles/cards",
                test::heldAnswer(R"({"cards":[{"profile":{"id":"p-1","name":"Amani"}},7,
                                              {"profile":{"id":"p-2","name":"Baraka"}}]})"));
  open();
  ASSERT_TRUE(waitShown("p-9"));
  ASSERT_TRUE(releaseAllUntilShown("p-1,p-2"));  // the card that is no object is skipped
  EXPECT_FALSE(screen->offlineBannerShown());
  // Storing back may finish after the page has changed, so the store is polled. Two cards remain:
  // "p-9" is replaced rather than added to, and the entry `7` is not stored either.
  ASSERT_TRUE(test::spinUntil([] {
    const auto cards = test::await(OfflineAuthCache::instance()->readCards());
    return cards && cards->size() == 2;
  }));
}

// With nothing stored, the page loads until the server answers: it never says
// "No profiles yet" while the person's profiles are on their way.
TEST_F(ProfileChooser, NothingStoredWaitsForTheServersAnswer) {
  signIn();
  struct Case {
    const char* body;
    const char* shown;
  };
  const Case cases[] = {
      {R"({"cards":[{"profile":{"id":"p-1","name":"Amani"}}]})", "p-1"},
      {R"({"cards":[]})", "No profiles yet. Add one to get started."},
  };
  for (const Case& c : cases) {
    // Needed in each round: the first round's answer is stored back, and the second would then
    // open with "p-1" instead of the loading ring.
    storeCards({});
    server.script("GET", "/api/profiles/cards", test::heldAnswer(c.body));
    // Requests of the earlier round are still counted, so the wait below looks for a rise and not
    // for a fixed number.
    const std::size_t before = requestsTo("/api/profiles/cards");
    open();
    ASSERT_TRUE(test::spinUntil([&] { return requestsTo("/api/profiles/cards") > before; }));
    // The request has left and the posted work has run by now, so a page that wrongly showed the
    // empty note before the answer would be caught by the next check.
    test::settlePosted();
    EXPECT_EQ(shown(), QString()) << c.shown;  // the loading ring, which has no name
    EXPECT_TRUE(releaseAllUntilShown(c.shown));
  }
  server.clearScripts();
}

TEST_F(ProfileChooser, OfflineShowsTheBannerAndOnlyCardsWithContent) {
  signIn();
  storeCards({card("p-1", "Amani"), card("p-2", "Baraka"), card("p-4", "Chiku")});
  // The fake cache names the profiles that have offline content and records the ids it is asked
  // about. Of the three stored cards only "p-2" passes, yet all three are asked about, in stored
  // order.
  offlineCache->withContent = {QStringLiteral("p-2")};
  goOffline(true);
  server.script("GET", "/api/profiles/cards",
                test::heldAnswer(R"({"cards":[{"profile":{"id":"p-7","name":"Server"}}]})"));
  open();
  // Checked without waiting: a screen opened while offline has its banner from the start.
  EXPECT_TRUE(screen->offlineBannerShown());
  ASSERT_TRUE(waitShown("p-2"));
  EXPECT_EQ(offlineCache->asked.join(u','), QStringLiteral("p-1,p-2,p-4"));
  // The server answered nevertheless: its whole list.
  ASSERT_TRUE(releaseAllUntilShown("p-7"));

  // Back online the list loads again.
  server.clearScripts();
  // Makes the request count at the end cover the return online alone. With the script gone as
  // well, the server answers with its own three profiles.
  server.clearRequests();
  goOffline(false);
  EXPECT_TRUE(test::spinUntil([&] { return !screen->offlineBannerShown(); }));
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  // One return online causes exactly one load.
  EXPECT_EQ(requestsTo("/api/profiles/cards"), 1u);
}

TEST_F(ProfileChooser, GoingOfflineKeepsTheCardsShown) {
  signIn();
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  goOffline(true);
  EXPECT_TRUE(test::spinUntil([&] { return screen->offlineBannerShown(); }));
  EXPECT_EQ(shown(), QStringLiteral("p-1,p-2,p-4"));
  // Losing the connection with cards already on the page neither filters nor replaces them, so the
  // cache is not asked about content. The filter belongs to opening offline.
  EXPECT_TRUE(offlineCache->asked.isEmpty());
}

TEST_F(ProfileChooser, ServerFailures) {
  struct Case {
    const char* name;
    bool storedCard;
    dev::Reply reply;
    const char* shown;
    // Null where the cards stay on the page; the two texts are read only when `shown` is
    // "error-body".
    const char* heading;
    const char* message;
    // Whether the error body offers to log out, which only the 401 row expects. "Try again" is
    // expected on every error body.
    bool logOut;
  } cases[] = {
      {"401 without cards", false, dev::Reply::json(401, R"({"message":"Unauthenticated."})"), "error-body",
       "Your session has expired.", "Please sign in again to continue.", true},
      {"server error without cards", false, dev::Reply::json(500, R"({"message":"Boom"})"), "error-body",
       "An error has occurred.", "Something went wrong, please try again later.", false},
      {"dropped connection without cards",
       false,
       {.fault = dev::Reply::Fault::DropConnection},
       "error-body",
       "Server connection failed.",
       "Unable to connect to Server.",
       false},
      {"server error with a stored card", true, dev::Reply::json(500, R"({"message":"Boom"})"), "p-9",
       nullptr, nullptr, false},
  };
  signIn();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored card makes the difference between the two 500 rows: without one the error takes
    // the page, with one "p-9" stays and the failure is passed over.
    storeCards(c.storedCard ? std::vector<ProfileCard>{card("p-9", "Old")} : std::vector<ProfileCard>{});
    server.clearScripts();
    server.script("GET", "/api/profiles/cards", c.reply);
    open();
    // Both halves count: the request shows that the load has begun, and `loading` shows that it
    // has ended. Either alone could let the checks run too early.
    ASSERT_TRUE(test::spinUntil(
        [&] { return requestsTo("/api/profiles/cards") > 0 && !screen->flow().state().loading; }));
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_EQ(shown(), QString::fromUtf8(c.shown));
    if (QString::fromUtf8(c.shown) == QLatin1String("error-body")) {
      // The model's words and nothing else: no reply body, failure text or address.
      const QStringList t = texts();
      EXPECT_TRUE(t.contains(QString::fromUtf8(c.heading))) << t.join(u'|').toStdString();
      EXPECT_TRUE(t.contains(QString::fromUtf8(c.message))) << t.join(u'|').toStdString();
      for (const QString& line : t) {
        // A '{' would mean that the JSON reply had been passed through as text.
        EXPECT_FALSE(line.contains(QString::fromStdString(server.baseUrl())) || line.contains(u'{'))
            << line.toStdString();
      }
      EXPECT_NE(screen->body()->findChild<QWidget*>(QStringLiteral("try-again")), nullptr);
      EXPECT_EQ(screen->body()->findChild<QWidget*>(QStringLiteral("log-out")) != nullptr, c.logOut);
    }
    // A failed load is told in the body or not at all, never in a snack bar, in each of these
    // rows.
    EXPECT_EQ(snack(), nullptr);
    // The screen goes before the requests are cleared, so that the next round's wait for a request
    // can be met only by its own screen.
    screen.reset();
    server.clearRequests();
  }
}

TEST_F(ProfileChooser, LogOutFromTheSessionExpiredBodySignsOut) {
  signIn();
  server.script("GET", "/api/profiles/cards", dev::Reply::json(401, R"({"message":"Unauthenticated."})"));
  open();
  ASSERT_TRUE(waitShown("error-body"));
  press(screen->body()->findChild<QWidget*>(QStringLiteral("log-out")));
  // The sign-out request and the removal of the stored token are waited for separately, so the
  // test assumes no order between them.
  EXPECT_TRUE(test::spinUntil([&] { return requestsTo("/api/logout") == 1; }));
  EXPECT_TRUE(test::spinUntil([&] { return !stored("access_token"); }));
}

// The same empty list that invites other accounts to add a profile gives this account a note about
// its school admin, and the page has no "Add Profile" button.
TEST_F(ProfileChooser, ASchoolsStudentCannotAddProfiles) {
  signIn(2);
  server.script("GET", "/api/profiles/cards", dev::Reply::json(200, R"({"cards":[]})"));
  open();
  ASSERT_TRUE(waitShown("No profile is set up for this account yet. Ask your school admin to enrol you."));
  EXPECT_EQ(screen->body()->findChild<QWidget*>(QStringLiteral("add-profile")), nullptr);
}

TEST_F(ProfileChooser, AddsAProfileAndOpensItsProgrammePicker) {
  signIn();
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  press(screen->body()->findChild<QWidget*>(QStringLiteral("add-profile")));
  auto* add = dialog<QDialog>();
  ASSERT_NE(add, nullptr);
  auto* field = add->findChild<FormInput*>();
  // The length is judged after trimming: "   " leaves nothing and is "Required", while " B "
  // leaves one letter and is too short. Neither may send a request.
  for (auto [typed, message] : {std::pair{"   ", "Required"}, std::pair{" B ", "At least 2 characters"}}) {
    field->lineEdit()->setText(QString::fromUtf8(typed));
    press(add->findChild<QWidget*>(QStringLiteral("create-profile")));
    EXPECT_EQ(field->errorText().value_or(QString()), QString::fromUtf8(message));
  }
  EXPECT_EQ(requestsTo("/api/profiles"), 0u);
  // A second "Add Profile" while the dialog is open is ignored.
  screen->addProfile();
  EXPECT_EQ(screen->findChildren<QDialog*>().size(), 1);
  field->lineEdit()->setText(QStringLiteral("  Brian "));
  press(add->findChild<QWidget*>(QStringLiteral("create-profile")));
  ASSERT_TRUE(test::spinUntil([&] { return app->router().current().name == QLatin1String("payment"); }));
  // The payment route carries the new profile's id as a QString. any_cast throws if the route ever
  // carries another type, so the two must change together.
  EXPECT_EQ(std::any_cast<QString>(app->router().current().extra), QStringLiteral("p-5"));
  ASSERT_NE(snack(), nullptr);
  EXPECT_EQ(snack()->message(), QStringLiteral("Profile created"));
  EXPECT_EQ(SnackBar::of(screen.get())->currentDuration(), std::chrono::seconds(3));
  // The chooser behind the new route takes in the created profile too.
  EXPECT_TRUE(waitShown("p-1,p-2,p-4,p-5"));
  const auto created = server.requests();
  // The body is compared whole, which shows that "  Brian " was trimmed before sending and that
  // nothing but the name goes along.
  EXPECT_TRUE(std::any_of(created.begin(), created.end(), [](const auto& r) {
    return r.path == "/api/profiles" && r.body == R"({"name":"Brian"})";
  }));
}

TEST_F(ProfileChooser, ACreationRefusedShowsTheServersMessage) {
  signIn();
  server.script(
      "POST", "/api/profiles",
      dev::Reply::json(422, R"({"message":"The name has already been taken.","errors":{"name":["taken"]}})"));
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  screen->addProfile();
  auto* add = dialog<QDialog>();
  ASSERT_NE(add, nullptr);
  add->findChild<FormInput*>()->lineEdit()->setText(QStringLiteral("Amani"));
  press(add->findChild<QWidget*>(QStringLiteral("create-profile")));
  ASSERT_TRUE(test::spinUntil([&] { return snack() != nullptr; }));
  EXPECT_EQ(snack()->title(), QStringLiteral("Form validation error!"));
  EXPECT_EQ(snack()->message(), QStringLiteral("The name has already been taken."));
  // A refused creation stays on the chooser and leaves no selection running, so tiles can be
  // pressed again.
  EXPECT_EQ(app->router().current().name, QStringLiteral("home"));
  EXPECT_FALSE(screen->flow().selecting());
}

// The PIN dialogs and the add-profile dialog open over the white page as
// rounded cards with a frame.
TEST_F(ProfileChooser, TheDialogsAreFramedCards) {
  signIn();
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  screen->addProfile();
  auto* add = dialog<QDialog>();
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(test::waitExposed(add));
  // An empty string means that the check found nothing to complain about; otherwise the text says
  // what is wrong with the frame.
  EXPECT_EQ(test::frameProblem(add), QString()) << "add profile";
  test::savePicture(add->grab(), QStringLiteral("add_profile_dialog"));
  add->reject();
  // Built directly instead of through a tile, so no selection is running. open() returns at once,
  // which lets the test look at the dialog while it is up.
  CreatePinDialog pin(QStringLiteral("p-2"), QStringLiteral("Baraka"), std::make_shared<ProfileService>());
  pin.open();
  ASSERT_TRUE(test::waitExposed(&pin));
  EXPECT_EQ(test::frameProblem(&pin), QString()) << "create PIN";
}

// Enter checks the name as "Create" does; the hint shows once the label has
// moved up.
TEST_F(ProfileChooser, EnterInTheAddProfileDialogValidatesFirst) {
  signIn();
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  screen->addProfile();
  auto* add = dialog<QDialog>();
  ASSERT_NE(add, nullptr);
  // A field reports focus only while its window is the active one, so the wait below depends on
  // this.
  QApplication::setActiveWindow(add);
  auto* field = add->findChild<FormInput*>();
  ASSERT_TRUE(test::spinUntil([&] { return field->lineEdit()->hasFocus(); }));
  EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("e.g. Brian"));
  struct Case {
    const char* typed;
    const char* message;  // nullptr: accepted
  } cases[] = {{"B", "At least 2 characters"}, {"   ", "Required"}, {"Brian", nullptr}};
  // The accepted name has to come last: it sends the one request whose absence the refused rows
  // check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    field->lineEdit()->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    if (c.message) {
      EXPECT_TRUE(add->isVisible());
      EXPECT_EQ(field->errorText().value_or(QString()), QString::fromUtf8(c.message));
      EXPECT_EQ(requestsTo("/api/profiles"), 0u);
    }
  }
  ASSERT_TRUE(test::spinUntil([&] { return app->router().current().name == QLatin1String("payment"); }));
  EXPECT_EQ(requestsTo("/api/profiles"), 1u);
}

TEST_F(ProfileChooser, ThePendingRedirectOpensTheProgrammePickerOnce) {
  signIn();
  auth->pendingProfileRedirect = QStringLiteral("p-2");
  open();
  ASSERT_TRUE(test::spinUntil([&] { return app->router().current().name == QLatin1String("payment"); }));
  EXPECT_EQ(std::any_cast<QString>(app->router().current().extra), QStringLiteral("p-2"));
  // The redirect is cleared once used; left in place, it would send the person to the picker each
  // time the chooser opens.
  EXPECT_FALSE(auth->pendingProfileRedirect.has_value());
}

TEST_F(ProfileChooser, AnAnswerStartedBeforeAReloadIsDropped) {
  signIn();
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  // Held for one request only. The refresh therefore gets "p-slow", and the reload after it falls
  // through to "p-new", which is answered at once.
  server.script("GET", "/api/profiles/cards",
                test::heldAnswer(R"({"cards":[{"profile":{"id":"p-slow","name":"Slow"}}]})"), 1);
  const test::AnswersTakenIn answers(server);
  server.script("GET", "/api/profiles/cards",
                dev::Reply::json(200, R"({"cards":[{"profile":{"id":"p-new","name":"New"}}]})"));
  screen->flow().refreshFromNetwork();
  // The opening made the first request and the refresh makes the second. Reloading before that one
  // has reached the server could swap the two answers.
  test::spinUntil([&] { return requestsTo("/api/profiles/cards") >= 2; });
  screen->reload();
  ASSERT_TRUE(waitShown("p-new"));
  server.releaseStalls();  // the first refresh's answer comes last
  // Without this wait the last check could pass merely because the late answer had not arrived
  // yet.
  ASSERT_TRUE(answers.waitForAll());
  test::settlePosted();
  EXPECT_EQ(shown(), QStringLiteral("p-new"));
}

TEST_F(ProfileChooser, ACardOpensThroughItsPinOneSelectionAtATime) {
  signIn();
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  press(tile("p-1"));
  auto* enter = dialog<EnterPinDialog>();
  ASSERT_NE(enter, nullptr);
  press(tile("p-2"));  // ignored while the PIN dialog is open
  EXPECT_EQ(screen->findChildren<PinDialogShell*>().size(), 1);
  enterDigits(enter->pinRow(), "1234");
  ASSERT_TRUE(test::spinUntil([&] { return app->router().current().name == QLatin1String("student-home"); }));
  // This route carries the whole ProfileCard, unlike the payment route with its id, and any_cast
  // needs that exact type.
  EXPECT_EQ(std::any_cast<ProfileCard>(app->router().current().extra).profile.id, QStringLiteral("p-1"));
  EXPECT_EQ(requestsTo("/api/profiles/select"), 1u);
  // The selection has to be over at this point, or the press on "p-2" below would be ignored like
  // the one above.
  EXPECT_FALSE(screen->flow().selecting());

  // A profile without a PIN starts with creating one; cancelling changes nothing.
  press(tile("p-2"));
  auto* create = dialog<CreatePinDialog>();
  ASSERT_NE(create, nullptr);
  press(create->cancelButton());
  EXPECT_TRUE(test::spinUntil([&] { return !screen->flow().selecting(); }));
  // Still the one request made for "p-1": cancelling the new PIN selects nothing.
  EXPECT_EQ(requestsTo("/api/profiles/select"), 1u);

  // A card without a profile id opens nothing.
  screen->selectCard(card("", "Nobody", true));
  EXPECT_FALSE(screen->flow().selecting());
}

TEST_F(ProfileChooser, NoPinOnTheServerContinuesIntoCreatingOneAndASelectionFailureIsShown) {
  signIn();
  // The card list says that "p-1" has a PIN, so the enter dialog opens, but the server disagrees.
  // The 409 leads to the create dialog, the 201 saves the new PIN, and the selection that follows
  // then fails with the 500.
  server.script("POST", "/api/profiles/p-1/verify-pin",
                dev::Reply::json(409, R"({"message":"No PIN yet."})"));
  server.script("POST", "/api/profiles/p-1/pin", dev::Reply::json(201, R"({"message":"PIN saved."})"));
  server.script("POST", "/api/profiles/select", dev::Reply::json(500, R"({"message":"Selection failed"})"));
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  press(tile("p-1"));
  auto* enter = dialog<EnterPinDialog>();
  ASSERT_NE(enter, nullptr);
  enterDigits(enter->pinRow(), "9999");
  auto* create = dialog<CreatePinDialog>();
  ASSERT_NE(create, nullptr);
  enterDigits(create->pinRow(), "4321");
  // The PIN is sent on only after it has been typed twice, so both rows get the same digits.
  enterDigits(create->confirmRow(), "4321");
  ASSERT_TRUE(test::spinUntil([&] { return snack() != nullptr; }));
  EXPECT_EQ(snack()->message(), QStringLiteral("Selection failed"));                   // the server's words
  EXPECT_EQ(SnackBar::of(screen.get())->currentDuration(), std::chrono::seconds(10));  // the model's own
  EXPECT_EQ(app->router().current().name, QStringLiteral("home"));
  // Although the PIN was saved, a failed selection ends the attempt, and the chooser accepts
  // another press.
  EXPECT_FALSE(screen->flow().selecting());
}

TEST_F(ProfileChooser, ManyCardsMakeTilesOnlyNearTheView) {
  signIn();
  std::string cards;
  // Ids run from "p-0" to "p-9999", with commas only between entries so that the JSON stays valid.
  for (int i = 0; i < 10000; ++i) {
    if (i > 0) cards += ',';
    cards +=
        R"({"profile":{"id":"p-)" + std::to_string(i) + R"(","name":"Learner )" + std::to_string(i) + "\"}}";
  }
  server.script("GET", "/api/profiles/cards", dev::Reply::json(200, R"({"cards":[)" + cards + "]}"));
  open();
  ASSERT_TRUE(test::spinUntil([&] { return tile("p-0") != nullptr; }));
  const auto made = [&] {
    return screen->body()->findChildren<QWidget*>(QStringLiteral("profile-card-tile")).size();
  };
  // An upper bound for a screen of 1280x800, not an exact count: what matters is that the number
  // does not grow with the 10000 cards.
  EXPECT_LE(made(), 60);
  // At the end the last tile and "Add Profile" below it are made; the tile opens its profile.
  auto* area = qobject_cast<QAbstractScrollArea*>(screen->body());
  ASSERT_NE(area, nullptr);
  // The bar is pushed to its maximum on each turn, since the range may still change while the page
  // lays out; a single push could stop short of the last tile.
  ASSERT_TRUE(test::spinUntil([&] {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    return tile("p-9999") != nullptr && tile("p-9999")->isVisible();
  }));
  EXPECT_LE(made(), 60);
  auto* add = screen->body()->findChild<QWidget*>(QStringLiteral("add-profile"));
  ASSERT_NE(add, nullptr);
  // The button may sit deeper than the tiles, so its top is mapped to the viewport before it is
  // compared. mapTo needs the viewport to be an ancestor of the button.
  EXPECT_GT(add->mapTo(area->viewport(), QPoint()).y(), tile("p-9999")->geometry().bottom());
  QTest::mouseClick(tile("p-9999"), Qt::LeftButton);
  auto* pin = dialog<CreatePinDialog>();
  ASSERT_NE(pin, nullptr);
  pin->reject();
}

TEST_F(ProfileChooser, WhatACardTileShows) {
  // Without `units` the card has no programme at all; without `status` it has no subscription, and
  // days and source are dropped. An empty source leaves only that one field unset.
  const auto make = [](std::optional<qint64> units, const char* programName,
                       std::optional<const char*> status, qint64 days, const char* source, qint64 done,
                       qint64 total) {
    ProfileCard c;
    if (units)
      c.program = ProgramSummary{QStringLiteral("1"), std::nullopt, QString::fromUtf8(programName), *units};
    if (status) {
      SubscriptionSummary s;
      if (**status) s.status = QString::fromUtf8(*status);
      s.daysRemaining = days;
      if (*source) s.source = QString::fromUtf8(source);
      c.subscription = s;
    }
    c.progress = ProgressSummary{done, total};
    return c;
  };
  struct Case {
    const char* name;
    ProfileCard card;
    // The view's fields joined by '|': programme label, units, progress, days, then "EXPIRED" or
    // "-". With 1 of 4 done the progress reads 0.25; with a total of 0 it reads 0 instead of
    // dividing by zero.
    const char* text;
  } cases[] = {
      {"one unit, active", make(1, "Grade 4", "active", 12, "", 1, 4), "Grade 4|1 unit|0.25|12 days to go|-"},
      {"no programme, no subscription", make(std::nullopt, "", std::nullopt, 0, "", 0, 0),
       "No program selected|0 units|0|No subscription|EXPIRED"},
      {"no programme, the school's", make(std::nullopt, "", "active", 150, "school", 0, 0),
       "Covered by your school|0 units|0|150 days to go|-"},
      {"active with no days left", make(3, "P", "active", 0, "", 0, 3), "P|3 units|0|0 days to go|EXPIRED"},
      {"cancelled", make(3, "P", "cancelled", 5, "", 3, 3), "P|3 units|1|5 days to go|EXPIRED"},
  };
  // Being current takes both an active status and days left: active with 0 days, cancelled with 5
  // days and no subscription at all each count as expired. The school's wording replaces the
  // programme label only where no programme is set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CardView v = CardView::of(c.card);
    EXPECT_EQ(QStringList({v.programLabel, v.unitsText, QString::number(v.progress), v.daysText,
                           v.expired ? QStringLiteral("EXPIRED") : QStringLiteral("-")})
                  .join(u'|'),
              QString::fromUtf8(c.text));
  }
}

// Pictures at 1280x800 for review by eye (nothing is compared).
TEST_F(ProfileChooser, Screenshots) {
  signIn();
  open();
  ASSERT_TRUE(waitShown("p-1,p-2,p-4"));
  ASSERT_TRUE(test::waitUntilQuiet());
  shoot(screen.get(), QStringLiteral("chooser_cards"));

  press(tile("p-1"));
  auto* enter = dialog<EnterPinDialog>();
  ASSERT_NE(enter, nullptr);
  enterDigits(enter->pinRow(), "0000");
  // The error must be up and the check finished, or the picture could catch the dialog while still
  // busy.
  ASSERT_TRUE(test::spinUntil([&] { return enter->errorLabel()->isVisibleTo(enter) && !enter->busy(); }));
  ASSERT_TRUE(test::waitUntilQuiet());
  shoot(enter, QStringLiteral("enter_pin_error"));
  press(enter->cancelButton());
  screen.reset();

  // This picture relies on the opening above, whose cards were stored back; the content filter
  // then leaves "p-1" of them.
  offlineCache->withContent = {QStringLiteral("p-1")};
  server.script("GET", "/api/profiles/cards", dev::Reply{.fault = dev::Reply::Fault::DropConnection});
  goOffline(true);
  open();
  ASSERT_TRUE(waitShown("p-1"));
  ASSERT_TRUE(test::waitUntilQuiet());
  shoot(screen.get(), QStringLiteral("chooser_offline"));
  screen.reset();

  goOffline(false);
  // Emptied because a stored card would stay on the page in place of the error body.
  ASSERT_TRUE(test::await(OfflineAuthCache::instance()->storeCards({})));
  server.script("GET", "/api/profiles/cards", dev::Reply::json(401, R"({"message":"Unauthenticated."})"));
  open();
  ASSERT_TRUE(waitShown("error-body"));
  ASSERT_TRUE(test::waitUntilQuiet());
  shoot(screen.get(), QStringLiteral("chooser_error"));
}

}  // namespace
}  // namespace ovk::student
